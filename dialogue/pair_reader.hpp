// SPDX-License-Identifier: MIT
// Reads one pair "a,b" the way the dialogue accepts it: white space (line ends
// included) skipped before the first number and after the comma, an optional
// sign, a run of digits of any length, the comma right after the first number,
// and one character after the second number discarded, whatever it is.
#pragma once

#include <cstdint>

#include "dialogue/streams.hpp"

namespace lcm {

enum class PairStatus {
  pair,       // both numbers read
  malformed,  // the input does not fit; the offending byte is not consumed
  end,        // the input ended (or failed) before the first byte of a pair
};

// Numbers are kept saturated at +-NUMBER_CAP: wide enough to tell any value
// outside the signed 32-bit range, however many digits it has.
inline constexpr std::int64_t NUMBER_CAP = std::int64_t{1} << 32;

// The outcome of one read. first and second hold the pair's numbers when
// status is pair, and 0 otherwise.
struct PairRead {
  PairStatus status;
  std::int64_t first;
  std::int64_t second;
};

// Reads the next pair from in.
// Returns: pair with both numbers; malformed when a byte (or the end of input)
// stands where the pattern needs something else; end when the input ends
// before the first byte of a pair. A read error counts as the end of input;
// in.error tells it apart.
PairRead read_pair(Reader& in);

// Consumes the rest of the current input line, up to and including its line
// end (or up to the end of input).
void skip_line(Reader& in);

}  // namespace lcm
