// SPDX-License-Identifier: MIT
// Deciding what a list read from the command line or from --batch input
// gets, and writing its answer: the line "LCM(a,b,c)=...", only what
// follows the "=" with --terse, or with --explain the work behind it. A
// list of two numbers up to 2147483647 takes the pairs' table path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "arith/arith.hpp"
#include "base/buffer.hpp"
#include "base/prime_power.hpp"
#include "base/u128.hpp"
#include "cli/list_reader.hpp"
#include "cli/progress.hpp"
#include "dialogue/answers.hpp"
#include "dialogue/pair_reader.hpp"
#include "dialogue/streams.hpp"
#include "workers/helpers.hpp"

namespace lcm {

inline constexpr char NOT_A_LIST[] = "Please input whole numbers separated by commas, such as 12,18\n";
inline constexpr char TOO_LARGE_128[] =
    "Please use numbers no larger than 340282366920938463463374607431768211455\n";
inline constexpr char TOO_LONG[] = "Please use lists of at most 100000 numbers\n";
static_assert(LIST_CAP == 100000, "TOO_LONG names the cap");

// What a list that was read (or failed to be) gets, in the order a list
// with several faults is judged.
enum class ListVerdict {
  answer,        // every number from 1 to 2^128 - 1, at most LIST_CAP of them
  not_a_list,    // the input did not fit the pattern
  not_positive,  // a number is 0 or below
  too_large,     // a number is above 2^128 - 1
  too_long,      // more than LIST_CAP numbers
};

// Returns: the verdict on read, whose status is list or malformed.
ListVerdict judge_list(const ListRead& read);

// Returns: the message of a refusal, with its line end.
// Preconditions: verdict is not answer.
std::string_view list_refusal_text(ListVerdict verdict);

// How lists are answered: the LCM as a number or as prime powers (form:
// number or factors), after "LCM(a,b,...)=" or, terse, alone; or, with
// explain, the work shown.
struct ListStyle {
  AnswerForm form = AnswerForm::number;
  bool explain = false;
  bool terse = false;
};

// What answering lists keeps from one list to the next, so that it
// allocates only when a list is longer than any before; and where a long
// list shows its progress, named by place.
struct ListWork {
  FactorList pair_result;
  WideFactors factors;
  Buffer<PrimePower> lcm;
  Buffer<U128> pair_numbers;
  Buffer<U128> unfactored;  // the numbers that the LCM as a number takes by gcds
  // What the LCM as a number times its factorisations by: a steady clock
  // in nanoseconds (tests set their own).
  std::uint64_t (*clock_ns)() = steady_nanoseconds;
  std::size_t explained = 0;  // lists explained so far, each a block of lines
  Spare* spare = nullptr;     // processors the sieve of a large number may borrow
  Progress* progress = nullptr;  // where a long list shows its progress, if anywhere
  std::string_view place;        // the list's place, for its progress
};

// Writes value's decimal digits to out.
void put_number(Writer& out, U128 value);

// Writes the answer to numbers in style, and a line end (with explain, the
// block of lines described at write_list_explanation).
// Preconditions: tables was filled by build_factor_tables; numbers holds
// one or more numbers from 1 to 2^128 - 1.
void write_list_reply(Writer& out, const FactorTables& tables, const ListStyle& style,
                      std::span<const U128> numbers, ListWork& work);

// As write_list_reply, for a pair that the block's fast path read, its
// echo taken from the input.
// Preconditions: as for write_list_reply; both numbers from 1 to
// 2147483647.
void write_pair_reply(Writer& out, const FactorTables& tables, const ListStyle& style,
                      const PairRead& pair, ListWork& work);

// write_pair_reply with explain or terse.
void write_styled_pair_reply(Writer& out, const FactorTables& tables, const ListStyle& style,
                             const PairRead& pair, ListWork& work);

// The plain line inline, where --batch reads its pairs: the call it saves
// is 5% of the instructions on the smallest pairs.
inline void write_pair_reply(Writer& out, const FactorTables& tables, const ListStyle& style,
                             const PairRead& pair, ListWork& work) {
  if (style.explain || style.terse) {
    write_styled_pair_reply(out, tables, style, pair, work);
    return;
  }
  answer_pair(out, tables, work.pair_result, style.form, Layout::line, pair);
}

// Writes the work behind the LCM of numbers to out, as a block of lines:
// "n = " and n's prime powers for each number in order ("1 = 1"; a prime as
// itself), then "LCM(a,b,...) = " the LCM's prime powers, " = " and its
// decimal digits. Blocks after the first are preceded by an empty line, so
// that blocks are separated by one and none follows the last.
// Preconditions: as for write_list_reply.
void write_list_explanation(Writer& out, const FactorTables& tables,
                            std::span<const U128> numbers, ListWork& work);

}  // namespace lcm
