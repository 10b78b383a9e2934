// SPDX-License-Identifier: MIT
// Deciding what a read pair gets: an answer in the chosen form, or one of the
// fixed refusals; and writing the answer, in the dialogue's layout or as one
// line that names its pair.
#pragma once

#include <cstdint>
#include <string_view>

#include "arith/arith.hpp"
#include "dialogue/pair_reader.hpp"
#include "dialogue/streams.hpp"

namespace lcm {

inline constexpr char NOT_POSITIVE[] =
    "Please do not use negative numbers or a single zero\n";
inline constexpr char TOO_LARGE[] = "Please use numbers no larger than 2147483647\n";
inline constexpr char NOT_A_PAIR[] =
    "Please input two whole numbers separated by a comma, such as 12,18\n";

// How an LCM is written.
enum class AnswerForm {
  guarded,  // as a number when direct_lcm's guard accepts the pair, else as
            // prime powers
  number,   // always as a number (64-bit arithmetic)
  factors,  // always as prime powers
};

// Where an answer stands.
enum class Layout {
  dialogue,  // "LCM(a,b)=n" or the bare prime powers, then a blank line
  line,      // "LCM(a,b)=" and the LCM in either form, on one line
};

// What a pair that was read (or failed to be) gets.
enum class Verdict {
  answer,        // both numbers from 1 to 2147483647
  end,           // 0,0, where that ends the input
  not_a_pair,    // the input did not fit the pattern
  not_positive,  // a number is 0 or below (checked first)
  too_large,     // a number is above 2147483647
};

// Returns: the verdict on read, whose status is pair or malformed. 0,0 is
// the end when zeros_end, else a pair of non-positive numbers.
Verdict judge(const PairRead& read, bool zeros_end);

// Returns: the message of a refusal, with its line end.
// Preconditions: verdict is not_a_pair, not_positive or too_large.
std::string_view refusal_text(Verdict verdict);

// Writes the LCM of a and b to out in form and layout. result receives the
// factorisation when one is written.
// Preconditions: tables was filled by build_factor_tables; a >= 1, b >= 1.
void write_answer(Writer& out, const FactorTables& tables, FactorList& result,
                  AnswerForm form, Layout layout, std::int32_t a, std::int32_t b);

}  // namespace lcm
