// SPDX-License-Identifier: MIT
#include "dialogue/pair_reader.hpp"

#include <algorithm>

namespace lcm {
namespace {

// The white space that formatted input skips in the C locale.
bool is_space(int byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' ||
         byte == '\f' || byte == '\r';
}

bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }

// Returns: the first byte that is not white space, unconsumed.
int skip_space(Reader& in) {
  int byte = peek(in);
  while (is_space(byte)) {
    advance(in);
    byte = peek(in);
  }
  return byte;
}

struct NumberRead {
  bool ok;
  std::int64_t value;
};

// Reads an optional sign and the whole run of digits after it. The digits may
// straddle input blocks, so they are accumulated one at a time rather than
// handed to a parser over a contiguous range.
NumberRead read_number(Reader& in) {
  int byte = peek(in);
  const bool negative = byte == '-';
  if (byte == '+' || byte == '-') {
    advance(in);
    byte = peek(in);
  }
  if (!is_digit(byte)) {
    return {false, 0};
  }
  std::int64_t value = 0;
  do {
    // value <= NUMBER_CAP, so value * 10 + 9 cannot overflow 64 bits.
    value = std::min(value * 10 + (byte - '0'), NUMBER_CAP);
    advance(in);
    byte = peek(in);
  } while (is_digit(byte));
  return {true, negative ? -value : value};
}

}  // namespace

PairRead read_pair(Reader& in) {
  constexpr PairRead malformed{PairStatus::malformed, 0, 0};
  if (skip_space(in) == END_OF_INPUT) {
    return {PairStatus::end, 0, 0};
  }
  const NumberRead first = read_number(in);
  if (!first.ok || peek(in) != ',') {
    return malformed;
  }
  advance(in);
  skip_space(in);
  const NumberRead second = read_number(in);
  if (!second.ok) {
    return malformed;
  }
  if (peek(in) != END_OF_INPUT) {
    advance(in);
  }
  return {PairStatus::pair, first.value, second.value};
}

void skip_line(Reader& in) {
  for (int byte = peek(in); byte != END_OF_INPUT; byte = peek(in)) {
    advance(in);
    if (byte == '\n') {
      return;
    }
  }
}

}  // namespace lcm
