// SPDX-License-Identifier: MIT
#include "cli/list_answers.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/check.hpp"
#include "cli/list_lcm.hpp"
#include "decimal/decimal.hpp"
#include "dialogue/printer.hpp"
#include "factor/factor.hpp"
#include "workers/helpers.hpp"

namespace lcm {

void put_number(Writer& out, U128 value) {
  char* const at = reserve(out, U128_DIGITS);
  commit(out, value.fits_word() ? write_decimal(at, value.low) : write_decimal_128(at, value));
}

ListVerdict judge_list(const ListRead& read) {
  if (read.status != ListStatus::list) return ListVerdict::not_a_list;
  if (read.not_positive) return ListVerdict::not_positive;
  if (read.too_large) return ListVerdict::too_large;
  if (read.count > LIST_CAP) return ListVerdict::too_long;
  return ListVerdict::answer;
}

std::string_view list_refusal_text(ListVerdict verdict) {
  switch (verdict) {
    case ListVerdict::not_positive:
      return NOT_POSITIVE;
    case ListVerdict::too_large:
      return TOO_LARGE_128;
    case ListVerdict::too_long:
      return TOO_LONG;
    default:
      return NOT_A_LIST;
  }
}

namespace {

// What gather_lcm does with each number's prime powers when only the LCM
// is wanted.
struct GatherOnly {
  void operator()(U128, std::span<const PrimePower>) const {}
};

// Numbers a block of a long list shared by threads: large enough that
// taking one costs nothing beside it (64-bit primes take 0.7 us each),
// small enough to share a list of a few hundred; and the powers a thread's
// LCM may hold before it is brought down to one a prime.
constexpr std::size_t SHARED_BLOCK = 16;
constexpr std::size_t SHARED_KEPT = 4096;

// Writes "LCM(a,b,...)" for numbers.
void put_list_name(Writer& out, std::span<const U128> numbers) {
  put(out, "LCM(");
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) put(out, ",");
    put_number(out, numbers[i]);
  }
  put(out, ")");
}

// Writes powers joined by " x ", each exponent above 1 after a caret; "1",
// the product of no prime powers, for none.
void put_powers(Writer& out, std::span<const PrimePower> powers) {
  if (powers.empty()) {
    put(out, "1");
    return;
  }
  // A power at a time straight into the output block: " x ", the prime, a
  // caret and the exponent.
  constexpr std::size_t POWER_ROOM = sizeof " x ^" - 1 + U128_DIGITS + DECIMAL_ROOM;
  for (std::size_t i = 0; i < powers.size(); ++i) {
    char* at = reserve(out, POWER_ROOM);
    if (i > 0) at = std::copy_n(" x ", 3, at);
    const U128 prime = powers[i].prime;
    at = prime.fits_word() ? write_decimal(at, prime.low) : write_decimal_128(at, prime);
    if (powers[i].exponent > 1) {
      *at++ = '^';
      at = write_decimal(at, powers[i].exponent);
    }
    commit(out, at);
  }
}

void put_decimal_of(Writer& out, std::span<const PrimePower> powers) {
  const Buffer<char> digits = decimal_of_product(powers);
  put(out, std::string_view(digits.data(), digits.size()));
}

// Whether numbers is a pair that the pair path answers: two numbers up to
// 2147483647.
bool is_table_pair(std::span<const U128> numbers) {
  constexpr U128 LARGEST{static_cast<std::uint64_t>(LARGEST_TABLE_NUMBER)};
  return numbers.size() == 2 && numbers[0] <= LARGEST && numbers[1] <= LARGEST;
}

// A long list's numbers factorised by threads that share it: each takes
// the next block of SHARED_BLOCK numbers and gathers their prime powers in
// an LCM of its own, and the threads' LCMs are joined at the end.
struct SharedNumbers {
  SharedNumbers(const FactorTables& factor_tables, std::span<const U128> list, ListWork& work)
      : tables(factor_tables), numbers(list), progress(work.progress), spare(work.spare) {}
  const FactorTables& tables;
  std::span<const U128> numbers;
  Progress* progress;  // this thread's alone to draw
  Spare* spare;
  std::atomic<std::size_t> next{0};     // the first number of the next block
  std::atomic<std::size_t> threads{0};  // the LCMs handed out
  std::array<Buffer<PrimePower>, MOST_HELPERS + 1> lcms;
};

// One thread's share of a long list. Its LCM is brought down to one power
// a prime whenever it passes SHARED_KEPT powers, so that it stays small.
template <bool HERE>
void factorise_shared(void* context) {
  auto& shared = *static_cast<SharedNumbers*>(context);
  Buffer<PrimePower>& lcm = shared.lcms[shared.threads.fetch_add(1)];
  WideFactors factors;
  // Ends: each pass takes a block of the list's finite count.
  for (;;) {
    const std::size_t first = shared.next.fetch_add(SHARED_BLOCK, std::memory_order_relaxed);
    if (first >= shared.numbers.size()) return;
    const std::size_t end = std::min(first + SHARED_BLOCK, shared.numbers.size());
    for (std::size_t i = first; i < end; ++i) {
      const U128 number = shared.numbers[i];
      if (HERE && shared.progress != nullptr) shared.progress->at(i + 1, !number.fits_word());
      const std::size_t count = factorize_wide(shared.tables, factors, number, shared.spare);
      lcm.append(std::span(factors).first(count));
    }
    if (lcm.size() > SHARED_KEPT) reduce_to_lcm(lcm);
  }
}

// Factorises each number, hands its prime powers to each, and leaves the
// LCM's in work.lcm. A long list whose numbers are only gathered (each
// does nothing) is shared with helper threads where processors are spare.
template <typename Each>
void gather_lcm(const FactorTables& tables, std::span<const U128> numbers,
                ListWork& work, Each each) {
  work.lcm.clear();
  if (work.progress != nullptr) work.progress->start(work.place, numbers.size());
  if (std::is_same_v<Each, GatherOnly> && can_lend(work.spare) &&
      numbers.size() >= 2 * SHARED_BLOCK) {
    SharedNumbers shared(tables, numbers, work);
    run_with_helpers(work.spare, static_cast<unsigned>(numbers.size() / SHARED_BLOCK - 1),
                     factorise_shared<false>, &shared, factorise_shared<true>);
    for (std::size_t i = 0; i < shared.threads.load(); ++i) work.lcm.append(shared.lcms[i]);
  } else {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      const U128 number = numbers[i];
      if (work.progress != nullptr) work.progress->at(i + 1, !number.fits_word());
      const std::size_t count = factorize_wide(tables, work.factors, number, work.spare);
      const std::span<const PrimePower> powers = std::span(work.factors).first(count);
      each(number, powers);
      work.lcm.append(powers);
    }
  }
  reduce_to_lcm(work.lcm);
  if (work.progress != nullptr) work.progress->finish();
}

// Writes the decimal digits of the LCM of numbers by gcds, the numbers
// below 2^64 that factorise in less time than their passes would take
// factorised first (list_lcm.hpp).
void put_number_of_lcm(Writer& out, const FactorTables& tables, std::span<const U128> numbers,
                       ListWork& work) {
  work.lcm.clear();
  work.unfactored.clear();
  if (work.progress != nullptr) work.progress->start(work.place, numbers.size());
  const double pass_ns = gcd_pass_ns(numbers);
  std::span<const U128> unfactored = numbers;
  if (pass_ns >= CHEAPEST_FACTOR_NS) {
    bool factoring = true;
    std::size_t factored = 0;
    const std::uint64_t began = work.clock_ns();
    for (const U128 number : numbers) {
      if (!factoring || !number.fits_word()) {
        work.unfactored.push_back(number);
        continue;
      }
      if (work.progress != nullptr) work.progress->at(factored + 1, false);
      const std::size_t count = factorize_wide(tables, work.factors, number);
      work.lcm.append(std::span(work.factors).first(count));
      ++factored;
      if (factored % FACTOR_CHECK_EVERY == 0) {
        factoring = static_cast<double>(work.clock_ns() - began) <
                    static_cast<double>(factored) * pass_ns + FACTOR_WARM_UP_NS;
      }
    }
    reduce_to_lcm(work.lcm);
    unfactored = work.unfactored;
  }
  // Progress counts the factorised numbers first, then the others.
  struct Watched {
    Progress* progress;
    std::size_t before;
  } watched{work.progress, numbers.size() - unfactored.size()};
  NumberWatch watch;
  if (work.progress != nullptr) {
    // Each number a pass over the LCM so far: costly enough to look at the
    // clock for each.
    watch = {[](void* context, std::size_t index) {
               const auto* seen = static_cast<const Watched*>(context);
               seen->progress->at(seen->before + index, true);
             },
             &watched};
  }
  const Buffer<char> digits = decimal_of_lcm(work.lcm, unfactored, watch);
  if (work.progress != nullptr) work.progress->finish();
  put(out, std::string_view(digits.data(), digits.size()));
}

// Writes a pair's prime powers as the list's are written.
void put_factor_list(Writer& out, const FactorList& factors) {
  Buffer<PrimePower> powers;
  for (std::size_t i = 0; factors.primes[i] != 0; ++i) {
    powers.push_back({U128(static_cast<std::uint64_t>(factors.primes[i])),
                      static_cast<std::uint32_t>(factors.exponents[i])});
  }
  put_powers(out, powers);
}

// Writes what the answer says, without naming its list: the number or the
// prime powers.
void put_bare_answer(Writer& out, const Answer& answer) {
  if (answer.number != 0) {
    char* const at = reserve(out, DECIMAL_ROOM);
    commit(out, write_decimal(at, static_cast<std::uint64_t>(answer.number)));
  } else {
    put_factor_list(out, *answer.factors);
  }
  put(out, "\n");
}

}  // namespace

void write_list_reply(Writer& out, const FactorTables& tables, const ListStyle& style,
                      std::span<const U128> numbers, ListWork& work) {
  if (style.explain) {
    write_list_explanation(out, tables, numbers, work);
    return;
  }
  if (is_table_pair(numbers)) {
    const auto a = static_cast<std::int32_t>(numbers[0].low);
    const auto b = static_cast<std::int32_t>(numbers[1].low);
    const Answer answer = decide_answer(tables, work.pair_result, style.form, a, b);
    if (style.terse) {
      put_bare_answer(out, answer);
    } else {
      write_answer(out, Layout::line, a, b, answer);
    }
    return;
  }
  if (!style.terse) {
    put_list_name(out, numbers);
    put(out, "=");
  }
  if (style.form == AnswerForm::factors) {
    gather_lcm(tables, numbers, work, GatherOnly{});
    put_powers(out, work.lcm);
  } else {
    put_number_of_lcm(out, tables, numbers, work);
  }
  put(out, "\n");
}

void write_styled_pair_reply(Writer& out, const FactorTables& tables, const ListStyle& style,
                             const PairRead& pair, ListWork& work) {
  LCM_EXPECT(style.explain || style.terse, "a styled pair reply is explained or terse");
  if (style.explain) {
    work.pair_numbers.clear();
    work.pair_numbers.push_back(U128(static_cast<std::uint64_t>(pair.first)));
    work.pair_numbers.push_back(U128(static_cast<std::uint64_t>(pair.second)));
    write_list_explanation(out, tables, work.pair_numbers, work);
    return;
  }
  const auto a = static_cast<std::int32_t>(pair.first);
  const auto b = static_cast<std::int32_t>(pair.second);
  put_bare_answer(out, decide_answer(tables, work.pair_result, style.form, a, b));
}

void write_list_explanation(Writer& out, const FactorTables& tables,
                            std::span<const U128> numbers, ListWork& work) {
  if (work.explained++ > 0) put(out, "\n");
  gather_lcm(tables, numbers, work,
             [&out](U128 number, std::span<const PrimePower> powers) {
               put_number(out, number);
               put(out, " = ");
               put_powers(out, powers);
               put(out, "\n");
             });
  put_list_name(out, numbers);
  put(out, " = ");
  put_powers(out, work.lcm);
  put(out, " = ");
  put_decimal_of(out, work.lcm);
  put(out, "\n");
}

}  // namespace lcm
