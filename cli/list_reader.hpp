// SPDX-License-Identifier: MIT
// Reads a list given as an argument, "a,b,c,...": one or more whole numbers
// from 1 to 2^128 - 1 joined by commas, by the pair's rules: white space
// (line ends included) before the first number and after each comma, an
// optional sign, digits of any length, each comma right after its number,
// nothing after the last. What a list read is, for the arguments and for
// --batch (batch_reader.hpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/buffer.hpp"
#include "base/u128.hpp"
#include "dialogue/pair_reader.hpp"
#include "dialogue/streams.hpp"

namespace lcm {

// The most numbers a list may hold. A list of this many 64-bit numbers is
// answered in about 0.7 s when they are uniform, and in about 5 s when each
// is a product of two 32-bit primes, the hardest kind (with -f, on the
// AMD EPYC of the 1.2.0 figures); of 128-bit numbers in about 6 minutes
// when uniform and two hours when each is a product of two 64-bit primes,
// which is what the progress on a terminal is for.
inline constexpr std::size_t LIST_CAP = 100000;

enum class ListStatus {
  list,       // one number or more read
  malformed,  // the input does not fit
  end,        // the input ended before the first byte of a list
  failed,     // reading failed (see Reader::state) before the list was whole
};

// The outcome of one read: status, the line on which the list (or what
// stands in its place) begins, and what its numbers were like. numbers, the
// caller's, receives the first LIST_CAP magnitudes (0 for a number that is
// not positive, 2^128 - 1 for one above it), each a number of the list.
struct ListRead {
  ListStatus status;
  std::size_t line;
  std::size_t count = 0;       // numbers in the list, past the cap too
  bool not_positive = false;   // a number is 0 or negative
  bool too_large = false;      // a number is above 2^128 - 1
};

// Takes number, read by read_number, into read and, below the cap, into
// numbers as described at ListRead. For the readers of lists.
void add_number(ListRead& read, Buffer<U128>& numbers, const NumberRead& number);

// Reads a list that must make up the whole of in's input: nothing may
// follow the last number, and empty input is malformed too.
ListRead read_only_list(Reader& in, Buffer<U128>& numbers);

}  // namespace lcm
