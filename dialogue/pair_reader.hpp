// SPDX-License-Identifier: MIT
// Reads one pair "a,b" the way the dialogue accepts it: white space (line ends
// included) skipped before the first number and after the comma, an optional
// sign, a run of digits of any length, the comma right after the first number,
// and one character after the second number discarded, whatever it is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dialogue/streams.hpp"
#include "base/u128.hpp"

namespace lcm {

enum class PairStatus {
  pair,       // both numbers read
  malformed,  // the input does not fit; the offending byte is not consumed
  end,        // the input ended before the first byte of a pair
  failed,     // reading failed (see Reader::state) before the pair was whole;
              // whatever was read of it may have gone on, so it is dropped
};

// Numbers are kept saturated at +-NUMBER_CAP: wide enough to tell any value
// outside the signed 32-bit range, however many digits it has.
inline constexpr std::int64_t NUMBER_CAP = std::int64_t{1} << 32;

// The outcome of one read. first and second hold the pair's numbers when
// status is pair, and 0 otherwise. line is the number of the line on which
// the pair, or what stands in its place, begins. text is the pair's echo
// (see NumberText), for most pairs.
struct PairRead {
  PairStatus status;
  std::int64_t first;
  std::int64_t second;
  std::size_t line;
  PairText text{};
};

// A number as the input spells it: an optional sign and the whole run of
// digits after it, however long.
struct NumberRead {
  bool ok;         // a sign (optional) and at least one digit were read
  bool negative;   // the sign was a minus
  bool too_large;  // the digits' value is above 2^128 - 1
  U128 magnitude;  // the digits' value, or 2^128 - 1 when too large
};

// Reads a number at in's position: the sign, if any, and every digit after
// it; consumes nothing else. Not ok, having consumed only a sign, when no
// digit follows.
NumberRead read_number(Reader& in);

// Reads the next pair from in, and drops the one character after it.
// Returns: pair with both numbers; malformed when a byte (or the end of input)
// stands where the pattern needs something else; end when the input ends
// before the first byte of a pair; failed when reading failed first.
PairRead read_pair(Reader& in);

// Reads the common pair straight from in's block, as read_pair would read
// it: "a,b" with no sign or blank, each number from 0 to 2147483647 in at
// most 15 digits, and the byte after it, which is not a comma, all within the
// block. read_pair tries it first; the command line, whose lists go on after
// such a comma, tries it before its own reader.
// Returns: true with the pair and its echo in read and the byte after it
// consumed; false, having consumed nothing, for any other input (always on
// a big-endian machine).
bool read_common_pair(Reader& in, PairRead& read);

// As read_common_pair for a line of --batch: "a,b" and its line feed.
bool read_common_pair_line(Reader& in, PairRead& read);

// Reads a pair that must make up the whole of in's input: nothing may follow
// the second number, and empty input is malformed too.
// Returns: pair, malformed or failed, as read_pair.
PairRead read_only_pair(Reader& in);

// Consumes the byte that peek returned, counting it when it ends a line.
// Preconditions: byte == peek(in) != END_OF_INPUT.
void consume(Reader& in, int byte);

// Consumes white space as formatted input skips it in the C locale (blank,
// tab, line feed, vertical tab, form feed, carriage return), counting lines.
// Returns: the first byte that is not white space, unconsumed, or
// END_OF_INPUT.
int skip_space(Reader& in);

// Consumes the rest of the current input line, up to and including its line
// end (or up to the end of input).
// Returns: false when reading failed before the line end.
bool skip_line(Reader& in);

}  // namespace lcm
