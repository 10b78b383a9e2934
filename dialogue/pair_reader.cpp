// SPDX-License-Identifier: MIT
#include "dialogue/pair_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "arith/arith.hpp"

namespace lcm {
namespace {

// The white space that formatted input skips in the C locale.
bool is_space(int byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' ||
         byte == '\f' || byte == '\r';
}

bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }


// The value of a run of digits read up to eight at a time from the block.
struct DigitChunk {
  std::int32_t count;   // leading digits among the eight bytes, 0 to 8
  std::uint32_t value;  // their value
};

// Returns: how many of the eight bytes at bytes are leading decimal digits,
// and their value, found without a branch per byte.
// Preconditions: a little-endian machine, so that the first byte is the
// word's lowest.
DigitChunk leading_digits(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  // Digits become the bytes 0 to 9; any other byte gets its top bit set,
  // either by itself or once 0x76 is added. A carry out of such a byte may
  // spoil the bytes after it, which come after the run anyway.
  const std::uint64_t values = word ^ 0x3030303030303030U;
  const std::uint64_t others = ((values + 0x7676767676767676U) | values) & 0x8080808080808080U;
  const int count = std::countr_zero(others) / 8;
  if (count == 0) {
    return {0, 0};
  }
  // Drop the bytes after the run; the bytes moved in stand for leading
  // zeros. Then pairs of digits, pairs of pairs and pairs of those are
  // combined, each step within its lanes.
  std::uint64_t digits = values << (64 - 8 * count);
  digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFU;
  digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFU;
  digits = (digits * 10000 + (digits >> 32)) & 0xFFFFFFFFU;
  return {count, static_cast<std::uint32_t>(digits)};
}

constexpr std::array<std::int64_t, 9> TEN_TO_THE = {1,      10,      100,      1000,     10000,
                                                    100000, 1000000, 10000000, 100000000};

// Returns: the pair reader's value of number, saturated at +-NUMBER_CAP.
std::int64_t capped(const NumberRead& number) {
  const auto value = number.magnitude >= U128(static_cast<std::uint64_t>(NUMBER_CAP))
                         ? NUMBER_CAP
                         : static_cast<std::int64_t>(number.magnitude.low);
  return number.negative ? -value : value;
}

// The common pair, read straight from the block: see read_common_pair.
// The digits of a number are two chunks of eight bytes at most.
// A second reader of numbers beside read_number, kept for speed: without it,
// lcm --batch --number took 1.23 times as long on small pairs, 1.22 on any
// 31-bit pairs. It also gives the pair's echo.
// LINE: the byte after the pair must be a line feed, as a line of --batch
// ends, rather than anything but a comma.
// Preconditions: a little-endian machine (see leading_digits).
template <bool LINE>
bool read_plain_pair(Reader& in, PairRead& read) {
  // Two numbers read as chunks of up to 16 bytes each, the comma and the
  // byte after the pair.
  constexpr std::size_t AHEAD = 2 * 16 + 2;
  if (in.length - in.position < AHEAD) {
    return false;
  }
  const char* const start = in.buffer.data() + in.position;
  const char* at = start;
  // Returns: the number whose digits start at at, leaving at after them, or
  // -1 when there is none or it has more than 15 digits; text holds the
  // digits when they are the number's decimal form, with no leading zero.
  // The two numbers' digits start within 17 bytes, so ECHO_COPY bytes from
  // either lie within AHEAD.
  static_assert(17 + ECHO_COPY <= AHEAD);
  const auto number = [&at](NumberText& text) -> std::int64_t {
    if (*at != '0') {
      text.data = at;
    }
    const DigitChunk high = leading_digits(at);
    at += high.count;
    if (high.count < 8) {
      text.size = text.data != nullptr ? static_cast<std::size_t>(high.count) : 0;
      return high.count == 0 ? -1 : std::int64_t{high.value};
    }
    const DigitChunk low = leading_digits(at);
    at += low.count;
    text.size = text.data != nullptr ? static_cast<std::size_t>(8 + low.count) : 0;
    return low.count == 8 ? -1
                          : high.value * TEN_TO_THE[static_cast<std::size_t>(low.count)] +
                                low.value;
  };
  constexpr std::int64_t LARGEST = LARGEST_TABLE_NUMBER;
  PairText text;
  const std::int64_t first = number(text.first);
  if (first < 0 || first > LARGEST || *at != ',') {
    return false;
  }
  ++at;
  const std::int64_t second = number(text.second);
  if (second < 0 || second > LARGEST || (LINE ? *at != '\n' : *at == ',')) {
    return false;
  }
  read = {PairStatus::pair, first, second, in.line, text};
  in.line += *at == '\n' ? 1 : 0;
  in.position += static_cast<std::size_t>(at + 1 - start);
  return true;
}

// Reads a pair up to the last digit of its second number.
PairRead read_numbers(Reader& in) {
  const int start = skip_space(in);
  const std::size_t line = in.line;
  const PairRead malformed{PairStatus::malformed, 0, 0, line};
  if (start == END_OF_INPUT) {
    return {PairStatus::end, 0, 0, line};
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
  return {PairStatus::pair, capped(first), capped(second), line};
}

}  // namespace

NumberRead read_number(Reader& in) {
  int byte = peek(in);
  NumberRead number{false, byte == '-', false, 0};
  if (byte == '+' || byte == '-') {
    advance(in);
    byte = peek(in);
  }
  if (!is_digit(byte)) {
    return number;
  }
  number.ok = true;
  // magnitude times scale plus digits, saturated: once too large, the
  // magnitude stays at its top, which the test keeps there.
  const auto append = [&number](std::uint64_t scale, std::uint64_t digits) {
    if (number.too_large) return;
    const U256 product = multiply_full(number.magnitude, U128(scale));
    const U128 sum = product.low + U128(digits);
    if (product.high != U128(0) || sum < product.low) {
      number.too_large = true;
      number.magnitude = U128_MAX;
    } else {
      number.magnitude = sum;
    }
  };
  // While the block holds eight bytes ahead, the digits are taken eight at a
  // time; near the end of a block, where they may straddle blocks, one at a
  // time.
  if constexpr (std::endian::native == std::endian::little) {
    while (in.length - in.position >= 8) {
      const DigitChunk chunk = leading_digits(in.buffer.data() + in.position);
      append(static_cast<std::uint64_t>(TEN_TO_THE[static_cast<std::size_t>(chunk.count)]),
             chunk.value);
      in.position += static_cast<std::size_t>(chunk.count);
      if (chunk.count < 8) {
        return number;
      }
    }
  }
  for (byte = peek(in); is_digit(byte); byte = peek(in)) {
    append(10, static_cast<std::uint64_t>(byte - '0'));
    advance(in);
  }
  return number;
}

void consume(Reader& in, int byte) {
  in.line += byte == '\n' ? 1 : 0;
  advance(in);
}

int skip_space(Reader& in) {
  int byte = peek(in);
  while (is_space(byte)) {
    consume(in, byte);
    byte = peek(in);
  }
  return byte;
}

bool read_common_pair(Reader& in, PairRead& read) {
  if constexpr (std::endian::native == std::endian::little) {
    return read_plain_pair<false>(in, read);
  }
  return false;
}

bool read_common_pair_line(Reader& in, PairRead& read) {
  if constexpr (std::endian::native == std::endian::little) {
    return read_plain_pair<true>(in, read);
  }
  return false;
}

// A read that met a failure reports it, whatever it had read by then: the
// failed read may have cut a pair or a number short.

PairRead read_pair(Reader& in) {
  PairRead read;
  if (read_common_pair(in, read)) {
    return read;
  }
  read = read_numbers(in);
  if (read.status == PairStatus::pair) {
    if (const int byte = peek(in); byte != END_OF_INPUT) {
      consume(in, byte);
      return read;  // a byte after the pair: nothing failed
    }
  }
  if (failed(in)) {
    read = {PairStatus::failed, 0, 0, read.line};
  }
  return read;
}

PairRead read_only_pair(Reader& in) {
  PairRead read = read_numbers(in);
  if (read.status == PairStatus::end ||
      (read.status == PairStatus::pair && peek(in) != END_OF_INPUT)) {
    read = {PairStatus::malformed, 0, 0, read.line};
  }
  if (failed(in)) {
    read = {PairStatus::failed, 0, 0, read.line};
  }
  return read;
}

bool skip_line(Reader& in) {
  for (int byte = peek(in); byte != END_OF_INPUT; byte = peek(in)) {
    consume(in, byte);
    if (byte == '\n') {
      return true;
    }
  }
  return !failed(in);
}

}  // namespace lcm
