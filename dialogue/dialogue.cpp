// SPDX-License-Identifier: MIT
#include "dialogue/dialogue.hpp"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "arith/arith.hpp"
#include "dialogue/pair_reader.hpp"
#include "dialogue/printer.hpp"

namespace lcm {
namespace {

static_assert(INPUT_LIMIT == 46340, "the greeting names the limit");

constexpr std::int64_t LARGEST = std::numeric_limits<std::int32_t>::max();

// Answers one pair of numbers.
// Returns: false when the pair ends the run.
bool answer(Writer& out, const PrimeTable& table,
            const DivisorTable& divisors, FactorList& result,
            std::int64_t a, std::int64_t b) {
  if (a == 0 && b == 0) {
    return false;
  }
  if (a <= 0 || b <= 0) {
    put(out, NOT_POSITIVE);
  } else if (a > LARGEST || b > LARGEST) {
    put(out, TOO_LARGE);
  } else {
    const auto first = static_cast<std::int32_t>(a);
    const auto second = static_cast<std::int32_t>(b);
    const std::int32_t n = direct_lcm(first, second);
    if (n != 0) {
      print_numeric_answer(out, first, second, n);
    } else {
      merge_lcm(first, second, table, divisors, result.primes,
                result.exponents);
      print_factorization(out, result.primes, result.exponents);
    }
  }
  return true;
}

}  // namespace

DialogueOutcome run_dialogue(ByteSource input, ByteSink output) {
  PrimeTable table;
  build_prime_table(table);
  DivisorTable divisors;
  build_divisor_table(table, divisors);
  return converse(table, divisors, input, output);
}

DialogueOutcome converse(const PrimeTable& table, const DivisorTable& divisors,
                         ByteSource input, ByteSink output) {
  FactorList result;
  Writer out(output);
  Reader in(input, &out);

  put(out, GREETING);
  for (;;) {
    put(out, PROMPT);
    const PairRead read = read_pair(in);
    // A failed read looks like the end of input to the reader, which may
    // then have completed a pair from the bytes before it; the pair may have
    // gone on, so nothing is answered or refused.
    if (read.status == PairStatus::end || in.error != 0) {
      break;
    }
    if (read.status == PairStatus::malformed) {
      put(out, NOT_A_PAIR);
      skip_line(in);
    } else if (!answer(out, table, divisors, result, read.first, read.second)) {
      break;
    }
    // The rest of a line that does not fit may have failed to arrive too.
    if (out.error != 0 || in.error != 0) {
      break;
    }
  }
  // Whatever was answered before a failure still reaches the output.
  const bool written = flush(out);
  if (in.error != 0) {
    return {DialogueEnd::read_failed, in.error};
  }
  if (!written) {
    return {DialogueEnd::write_failed, out.error};
  }
  return {DialogueEnd::finished, 0};
}

int report_outcome(DialogueOutcome outcome, ByteSink errors) {
  if (outcome.end == DialogueEnd::finished) {
    return 0;
  }
  Writer err(errors);
  put(err, outcome.end == DialogueEnd::read_failed
               ? "lcm: cannot read standard input: "
               : "lcm: cannot write standard output: ");
  put(err, std::strerror(outcome.error));
  put(err, "\n");
  flush(err);
  return 1;
}

}  // namespace lcm
