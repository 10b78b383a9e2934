// SPDX-License-Identifier: MIT
// Deciding what a list read from the command line or from --batch input
// gets, and writing its answer: the line "LCM(a,b,c)=...", or with --explain
// the work behind it. A list of two numbers up to 2147483647 is answered
// exactly as the pair is anywhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "arith/arith.hpp"
#include "base/buffer.hpp"
#include "base/prime_power.hpp"
#include "base/u128.hpp"
#include "cli/list_reader.hpp"
#include "cli/progress.hpp"
#include "dialogue/answers.hpp"
#include "dialogue/streams.hpp"

namespace lcm {

inline constexpr char TOO_LARGE_128[] =
    "Please use numbers no larger than 340282366920938463463374607431768211455\n";
inline constexpr char TOO_LONG[] = "Please use lists of at most 100000 numbers\n";
static_assert(LIST_CAP == 100000, "TOO_LONG names the cap");

// What a list that was read (or failed to be) gets.
enum class ListVerdict {
  answer,        // every number from 1 to 2^128 - 1, at most LIST_CAP of them
  end,           // 0,0, where that ends the input
  not_a_pair,    // the input did not fit the pattern
  not_positive,  // a number is 0 or below (checked first)
  too_large,     // a number is above 2^128 - 1
  too_long,      // more than LIST_CAP numbers
};

// Returns: the verdict on read, whose status is list or malformed. 0,0 is
// the end when zeros_end, else a list of non-positive numbers.
ListVerdict judge_list(const ListRead& read, bool zeros_end);

// Returns: the message of a refusal, with its line end.
// Preconditions: verdict is none of answer and end.
std::string_view list_refusal_text(ListVerdict verdict);

// How lists are answered: one line in form, or, with explain, the work
// shown (form then changes nothing).
struct ListStyle {
  AnswerForm form = AnswerForm::guarded;
  bool explain = false;
};

// What answering lists keeps from one list to the next, so that it
// allocates only when a list is longer than any before.
struct ListWork {
  FactorList pair_result;
  WideFactors factors;
  Buffer<PrimePower> lcm;
  std::size_t explained = 0;  // lists explained so far, each a block of lines
  Progress* progress = nullptr;  // where a long answer shows its progress, if anywhere
};

// Writes value's decimal digits to out.
void put_number(Writer& out, U128 value);

// Writes "LCM(a,b,...)=", the LCM of numbers in form and a line end to out.
// Without --number or --factors, a list of two numbers up to 2147483647 is
// written as the guard decides, and any other as prime powers.
// Preconditions: tables was filled by build_factor_tables; numbers holds
// two or more numbers from 1 to 2^128 - 1.
void write_list_answer(Writer& out, const FactorTables& tables, AnswerForm form,
                       std::span<const U128> numbers, ListWork& work);

// Writes the work behind the LCM of numbers to out, as a block of lines:
// "n = " and n's prime powers for each number in order ("1 = 1"; a prime as
// itself), then "LCM(a,b,...) = " the LCM's prime powers, " = " and its
// decimal digits. Blocks after the first are preceded by an empty line, so
// that blocks are separated by one and none follows the last.
// Preconditions: as for write_list_answer.
void write_list_explanation(Writer& out, const FactorTables& tables,
                            std::span<const U128> numbers, ListWork& work);

// Writes the answer to numbers in style: write_list_explanation with
// explain, else write_list_answer.
// Preconditions: as for write_list_answer.
void write_list_reply(Writer& out, const FactorTables& tables, const ListStyle& style,
                      std::span<const U128> numbers, ListWork& work);

}  // namespace lcm
