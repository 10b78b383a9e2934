// SPDX-License-Identifier: MIT
#include "dialogue/printer.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lcm {
namespace {

// Decimal digits of the widest 31-bit value.
constexpr std::size_t DIGITS = 10;

// Bytes that write_number may store, whatever the number's length: its
// digits, then scratch that the next write overwrites or that is never
// committed.
constexpr std::size_t NUMBER_ROOM = DIGITS;

// "00", "01", ..., "99".
constexpr std::array<char, 200> DIGIT_PAIRS = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

constexpr std::array<std::uint32_t, DIGITS> POWERS_OF_TEN = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// Returns: the end of text copied to at.
char* write_text(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// Returns: the eight decimal digits of value, leading zeros included, as the
// bytes of a word in memory order.
// Preconditions: value < 10^8.
std::uint64_t eight_digits(std::uint32_t value) {
  const std::uint32_t high = value / 10000;
  const std::uint32_t low = value % 10000;
  const std::array<std::uint32_t, 4> pairs = {high / 100, high % 100, low / 100, low % 100};
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    std::uint16_t pair;
    std::memcpy(&pair, &DIGIT_PAIRS[2 * pairs[i]], 2);
    // In memory order: the first pair in the lowest bytes on a little-endian
    // machine, in the highest on a big-endian one.
    const std::size_t shift =
        16 * (std::endian::native == std::endian::little ? i : pairs.size() - 1 - i);
    word |= std::uint64_t{pair} << shift;
  }
  return word;
}

// Returns: the end of the one or two digits of value written at at, which
// has room for two bytes.
// Preconditions: value < 100.
char* write_below_100(char* at, std::uint32_t value) {
  const std::size_t width = value >= 10 ? 2 : 1;
  // The pair's second digit alone when there is one digit; the byte after it
  // is scratch.
  std::memcpy(at, &DIGIT_PAIRS[2 * value + 2 - width], 2);
  return at + width;
}

// Returns: the end of the decimal form of value written at at, which has
// room for NUMBER_ROOM bytes.
// Preconditions: value > 0.
// Answers mix numbers of every length, so instead of a loop per digit, whose
// exit the processor cannot predict, the digits are formed in a register and
// stored at once: the only branches are on whether there are fewer than
// three (exponents and the smallest primes) or more than eight.
char* write_number(char* at, std::int32_t value) {
  auto v = static_cast<std::uint32_t>(value);
  if (v < 100) {
    return write_below_100(at, v);
  }
  if (v >= 100000000) {
    at = write_below_100(at, v / 100000000);  // 1 to 21
    const std::uint64_t word = eight_digits(v % 100000000);
    std::memcpy(at, &word, sizeof word);
    return at + sizeof word;
  }
  // bit_width * 1233 / 4096 is log10(2) * bit_width rounded down: the digit
  // count, or one more than it, which the comparison corrects.
  const std::uint32_t guess = static_cast<std::uint32_t>(std::bit_width(v)) * 1233 >> 12;
  const std::size_t digits = guess + 1 - (v < POWERS_OF_TEN[guess] ? 1 : 0);
  const std::size_t leading_zeros = 8 * (8 - digits);  // in bits
  std::uint64_t word = eight_digits(v);
  word = std::endian::native == std::endian::little ? word >> leading_zeros
                                                    : word << leading_zeros;
  std::memcpy(at, &word, sizeof word);
  return at + digits;
}

}  // namespace

void print_numeric_answer(Writer& out, std::int32_t a, std::int32_t b,
                          std::int32_t n) {
  // The whole line is reserved at once.
  constexpr std::size_t ROOM = sizeof "LCM(,)=\n\n" - 1 + 2 * DIGITS + NUMBER_ROOM;
  static_assert(ROOM <= OUTPUT_BLOCK);
  char* at = reserve(out, ROOM);
  at = write_text(at, "LCM(");
  at = write_number(at, a);
  *at++ = ',';
  at = write_number(at, b);
  at = write_text(at, ")=");
  at = write_number(at, n);
  at = write_text(at, "\n\n");
  commit(out, at);
}

void print_factorization(Writer& out, ConstFactorArray primes,
                         ConstFactorArray exponents) {
  if (primes[0] == 0) {
    put(out, "No number\n");
    return;
  }
  // Room is reserved per prime power, as a list may be longer than a block.
  constexpr std::size_t ROOM = sizeof " x ^" - 1 + DIGITS + NUMBER_ROOM;
  static_assert(ROOM <= OUTPUT_BLOCK);
  for (std::size_t i = 0; primes[i] != 0; ++i) {
    char* at = reserve(out, ROOM);
    if (i > 0) {
      at = write_text(at, " x ");
    }
    at = write_number(at, primes[i]);
    if (exponents[i] > 1) {
      *at++ = '^';
      at = write_number(at, exponents[i]);
    }
    commit(out, at);
  }
  put(out, "\n\n");
}

}  // namespace lcm
