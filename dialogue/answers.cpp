// SPDX-License-Identifier: MIT
#include "dialogue/answers.hpp"

#include <cstdint>
#include <limits>
#include <string_view>

#include "dialogue/printer.hpp"

namespace lcm {

Verdict judge(const PairRead& read, bool zeros_end) {
  constexpr std::int64_t LARGEST = std::numeric_limits<std::int32_t>::max();
  if (read.status != PairStatus::pair) {
    return Verdict::not_a_pair;
  }
  if (read.first == 0 && read.second == 0 && zeros_end) {
    return Verdict::end;
  }
  if (read.first <= 0 || read.second <= 0) {
    return Verdict::not_positive;
  }
  if (read.first > LARGEST || read.second > LARGEST) {
    return Verdict::too_large;
  }
  return Verdict::answer;
}

std::string_view refusal_text(Verdict verdict) {
  switch (verdict) {
    case Verdict::not_positive:
      return NOT_POSITIVE;
    case Verdict::too_large:
      return TOO_LARGE;
    default:
      return NOT_A_PAIR;
  }
}

void write_answer(Writer& out, const FactorTables& tables, FactorList& result,
                  AnswerForm form, Layout layout, std::int32_t a, std::int32_t b) {
  std::int64_t number = 0;  // the LCM when it is written as a number
  if (form == AnswerForm::number) {
    number = exact_lcm(a, b);
  } else if (form == AnswerForm::guarded) {
    number = direct_lcm(a, b);  // 0: the guard refuses
  }
  if (number == 0) {
    merge_lcm(a, b, tables, result.primes, result.exponents);
  }
  if (layout == Layout::dialogue) {
    if (number != 0) {
      print_numeric_answer(out, a, b, number);
    } else if (result.primes[0] == 0) {
      // The product of no prime powers, 1, which only the factors form asks
      // for in prime powers.
      put(out, "1\n\n");
    } else {
      print_factorization(out, result.primes, result.exponents);
    }
    return;
  }
  print_pair(out, a, b);
  if (number != 0) {
    print_number(out, number);
  } else {
    print_factors(out, result.primes, result.exponents);
  }
  put(out, "\n");
}

}  // namespace lcm
