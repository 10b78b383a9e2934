// SPDX-License-Identifier: MIT
// Unsigned 128-bit integers as two 64-bit words, the same code on every
// platform but for one piece: the full product of two words, which the
// compiler's unsigned __int128 gives where it has one (lcm_config.hpp) and
// four products of 32-bit halves give elsewhere. Division goes by 64-bit
// steps (Knuth's algorithm D on 32-bit halves, as in Hacker's Delight's
// divlu) everywhere, never by a wider type.
#pragma once

#include <algorithm>
#include <bit>
#include <charconv>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "lcm_config.hpp"

#include "base/check.hpp"

namespace lcm {

struct U128 {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  constexpr U128() = default;
  constexpr U128(std::uint64_t value) : low(value) {}  // NOLINT: widening loses nothing
  constexpr U128(std::uint64_t high_word, std::uint64_t low_word)
      : low(low_word), high(high_word) {}

  [[nodiscard]] constexpr bool fits_word() const { return high == 0; }
  [[nodiscard]] constexpr int bit_width() const {
    return high != 0 ? 64 + std::bit_width(high) : std::bit_width(low);
  }
  [[nodiscard]] constexpr int countr_zero() const {
    return low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(high);
  }

  friend constexpr bool operator==(const U128&, const U128&) = default;
  friend constexpr std::strong_ordering operator<=>(const U128& a, const U128& b) {
    if (a.high != b.high) return a.high <=> b.high;
    return a.low <=> b.low;
  }

  friend constexpr U128 operator+(U128 a, U128 b) {
    const std::uint64_t low = a.low + b.low;
    return {a.high + b.high + (low < a.low ? 1U : 0U), low};
  }
  friend constexpr U128 operator-(U128 a, U128 b) {
    return {a.high - b.high - (a.low < b.low ? 1U : 0U), a.low - b.low};
  }
  friend constexpr U128 operator&(U128 a, U128 b) { return {a.high & b.high, a.low & b.low}; }
  friend constexpr U128 operator|(U128 a, U128 b) { return {a.high | b.high, a.low | b.low}; }
  friend constexpr U128 operator^(U128 a, U128 b) { return {a.high ^ b.high, a.low ^ b.low}; }
  friend constexpr U128 operator~(U128 a) { return {~a.high, ~a.low}; }
  // Preconditions: shift < 128.
  friend constexpr U128 operator<<(U128 a, int shift) {
    if (shift == 0) return a;
    if (shift >= 64) return {a.low << (shift - 64), 0};
    return {(a.high << shift) | (a.low >> (64 - shift)), a.low << shift};
  }
  friend constexpr U128 operator>>(U128 a, int shift) {
    if (shift == 0) return a;
    if (shift >= 64) return {0, a.high >> (shift - 64)};
    return {a.high >> shift, (a.low >> shift) | (a.high << (64 - shift))};
  }
  U128& operator+=(U128 b) { return *this = *this + b; }
  U128& operator-=(U128 b) { return *this = *this - b; }
  U128& operator<<=(int shift) { return *this = *this << shift; }
  U128& operator>>=(int shift) { return *this = *this >> shift; }
};

// The bits of a word: 32 or 64 for the unsigned integers, 128 for U128.
template <typename Word>
inline constexpr int WORD_BITS = std::numeric_limits<Word>::digits;
template <>
inline constexpr int WORD_BITS<U128> = 128;

// Returns: a * b, all 128 bits.
constexpr U128 multiply_words(std::uint64_t a, std::uint64_t b) {
#if LCM_HAVE_UINT128
  if (!std::is_constant_evaluated()) {
    __extension__ using Native = unsigned __int128;
    const Native product = Native{a} * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
  }
#endif
  // Four products of 32-bit halves; the middle ones' sum is carried with the
  // low one's high half, none of which overflows 64 bits.
  const std::uint64_t a_low = a & 0xFFFFFFFFU;
  const std::uint64_t a_high = a >> 32;
  const std::uint64_t b_low = b & 0xFFFFFFFFU;
  const std::uint64_t b_high = b >> 32;
  const std::uint64_t low = a_low * b_low;
  const std::uint64_t middle_1 = a_high * b_low + (low >> 32);
  const std::uint64_t middle_2 = a_low * b_high + (middle_1 & 0xFFFFFFFFU);
  return {a_high * b_high + (middle_1 >> 32) + (middle_2 >> 32),
          (middle_2 << 32) | (low & 0xFFFFFFFFU)};
}

// Returns: a * b mod 2^128.
constexpr U128 operator*(U128 a, U128 b) {
  U128 product = multiply_words(a.low, b.low);
  product.high += a.low * b.high + a.high * b.low;
  return product;
}

// The full product of two 128-bit numbers.
struct U256 {
  U128 low;
  U128 high;
};

// Returns: a * b, all 256 bits.
constexpr U256 multiply_full(U128 a, U128 b) {
  const U128 ll = multiply_words(a.low, b.low);
  const U128 lh = multiply_words(a.low, b.high);
  const U128 hl = multiply_words(a.high, b.low);
  const U128 hh = multiply_words(a.high, b.high);
  // The middle: ll.high + lh.low + hl.low, carrying into the high half.
  const U128 middle = U128(ll.high) + U128(lh.low) + U128(hl.low);
  const U128 high = hh + U128(lh.high) + U128(hl.high) + U128(middle.high);
  return {{middle.low, ll.low}, high};
}

// Returns: the high 128 bits of a * b.
constexpr U128 multiply_high(U128 a, U128 b) { return multiply_full(a, b).high; }

// The quotient and remainder of a division.
template <typename Remainder>
struct Division {
  U128 quotient;
  Remainder remainder;
};

namespace u128_detail {

// Returns: (high 2^64 + low) / divisor and the remainder, for high below
// divisor, so that the quotient fits a word: Knuth's algorithm D with
// 32-bit digits, the divisor normalised to its top bit.
constexpr Division<std::uint64_t> divide_words(std::uint64_t high, std::uint64_t low,
                                               std::uint64_t divisor) {
  // Not by the compiler's 128-bit division: it calls a routine of the
  // compiler's support library (which the program would then load for
  // every run) where this takes two estimates.
  constexpr std::uint64_t HALF = std::uint64_t{1} << 32;
  const int shift = std::countl_zero(divisor);
  divisor <<= shift;
  const std::uint64_t divisor_high = divisor >> 32;
  const std::uint64_t divisor_low = divisor & 0xFFFFFFFFU;
  const std::uint64_t top = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
  const std::uint64_t bottom = low << shift;
  const std::uint64_t bottom_high = bottom >> 32;
  const std::uint64_t bottom_low = bottom & 0xFFFFFFFFU;
  // One 32-bit digit of the quotient from a 96-bit partial dividend (top
  // and the next digit); the estimate is at most two too large.
  const auto digit = [&](std::uint64_t partial_top, std::uint64_t next) {
    std::uint64_t q = partial_top / divisor_high;
    std::uint64_t r = partial_top - q * divisor_high;
    while (q >= HALF || q * divisor_low > (r << 32) + next) {
      --q;
      r += divisor_high;
      if (r >= HALF) break;
    }
    return q;
  };
  const std::uint64_t q1 = digit(top, bottom_high);
  const std::uint64_t middle = (top << 32) + bottom_high - q1 * divisor;
  const std::uint64_t q0 = digit(middle, bottom_low);
  const std::uint64_t remainder = ((middle << 32) + bottom_low - q0 * divisor) >> shift;
  return {(q1 << 32) | q0, remainder};
}

}  // namespace u128_detail

// Returns: n / divisor and n % divisor.
// Preconditions: divisor != 0.
constexpr Division<std::uint64_t> divide(U128 n, std::uint64_t divisor) {
  LCM_EXPECT(divisor != 0, "a divisor that is not 0");
  const std::uint64_t high_quotient = n.high / divisor;
  const Division<std::uint64_t> rest =
      u128_detail::divide_words(n.high % divisor, n.low, divisor);
  return {{high_quotient, rest.quotient.low}, rest.remainder};
}

// Returns: n / divisor and n % divisor.
// Preconditions: divisor != 0.
constexpr Division<U128> divide(U128 n, U128 divisor) {
  if (divisor.fits_word()) {
    const Division<std::uint64_t> by_word = divide(n, divisor.low);
    return {by_word.quotient, U128(by_word.remainder)};
  }
  // The quotient is below 2^64: estimate it from the top 64 bits of both,
  // the divisor's rounded up, then correct it by subtractions. With s the
  // shift, t the divisor's top word (in [2^63, 2^64)) and m the dividend's
  // top bits (m + 1 <= 2^127), the estimate floor(m / (t + 1)) is at most
  // n / d, and n / d is below (m + 1) / t, so the quotient exceeds the
  // estimate by less than (m + 1) / (t (t + 1)) + 1 < 3: by at most 2.
  const int shift = 64 - std::countl_zero(divisor.high);
  const std::uint64_t divisor_top = (divisor >> shift).low;  // in [2^63, 2^64)
  const U128 n_top = n >> shift;
  std::uint64_t quotient =
      divisor_top == UINT64_MAX ? n_top.high : divide(n_top, divisor_top + 1).quotient.low;
  U128 remainder = n - divisor * U128(quotient);
  // Each pass adds 1 to the quotient, which the estimate left at most 2
  // short: at most two passes.
  for (int pass = 0; remainder >= divisor; ++pass) {
    LCM_EXPECT(pass < 2, "the quotient's estimate falls short by at most 2");
    remainder -= divisor;
    ++quotient;
  }
  return {U128(quotient), remainder};
}

constexpr U128 operator/(U128 n, U128 divisor) { return divide(n, divisor).quotient; }
constexpr U128 operator%(U128 n, U128 divisor) { return divide(n, divisor).remainder; }

// Returns: gcd(a, b), by Stein's binary algorithm (no division), without a
// branch on which number is the larger: the larger of two random numbers
// is as good as random, and the branch cost half the time (Intel Xeon,
// Sapphire Rapids class: 630 ns for two random 128-bit numbers by a branch,
// 360 by masks). Two words until one number fits one, then one. (Not
// named gcd: a call with 64-bit arguments could reach arith.hpp's 32-bit
// one.)
constexpr U128 gcd128(U128 a, U128 b) {
  if (a == U128(0)) return b;
  if (b == U128(0)) return a;
  const int common = std::min(a.countr_zero(), b.countr_zero());
  a >>= a.countr_zero();
  b >>= b.countr_zero();
  // Invariant: a and b are odd, their gcd the odd part of the gcd sought;
  // each pass leaves the smaller and the halved difference, so that the
  // larger loses a bit or more: at most 128 passes.
  while (a.high != 0 && b.high != 0) {
    const U128 difference = b - a;
    if (difference == U128(0)) return a << common;
    // All ones where b < a: the borrow out of the high word.
    const std::uint64_t borrow =
        ((~b.high & a.high) | (~(b.high ^ a.high) & difference.high)) >> 63;
    const std::uint64_t mask = std::uint64_t{0} - borrow;
    a = U128(a.high ^ ((a.high ^ b.high) & mask), a.low ^ ((a.low ^ b.low) & mask));
    const U128 magnitude = U128(difference.high ^ mask, difference.low ^ mask) + U128(borrow);
    b = magnitude >> magnitude.countr_zero();
  }
  // Once one fits a word, one division brings the other below it.
  if (a.high != 0) std::swap(a, b);
  std::uint64_t u = a.low;
  std::uint64_t v = b.high != 0 ? divide(b, a.low).remainder : b.low;
  // The same in one word, where the compiler selects rather than branches.
  while (v != 0) {
    v >>= std::countr_zero(v);
    const std::uint64_t low = u < v ? u : v;
    const std::uint64_t high = u < v ? v : u;
    u = low;
    v = high - low;
  }
  return U128(u) << common;
}

// Returns: floor(sqrt(n)).
constexpr std::uint64_t square_root(std::uint64_t n) {
  if (n < 2) return n;
  // Newton's steps from above the root fall strictly until they reach it.
  std::uint64_t x = std::uint64_t{1} << ((65 - std::countl_zero(n)) / 2);
  for (;;) {
    const std::uint64_t next = (x + n / x) / 2;
    if (next >= x) return x;
    x = next;
  }
}

// Returns: floor(sqrt(n)).
constexpr U128 square_root(U128 n) {
  if (n < U128(2)) return n;
  // Newton's steps from above the root fall strictly until they reach it.
  U128 x = U128(1) << ((n.bit_width() + 1) / 2);
  for (;;) {
    const U128 next = (x + n / x) >> 1;
    if (next >= x) return x;
    x = next;
  }
}

// The largest 128-bit number.
inline constexpr U128 U128_MAX{UINT64_MAX, UINT64_MAX};

// The most decimal digits of a 128-bit number: those of 2^128 - 1.
inline constexpr std::size_t U128_DIGITS = 39;

// Writes value's decimal digits at at, most significant first.
// Returns: the end of the digits.
// Preconditions: at has room for U128_DIGITS bytes.
inline char* write_decimal_128(char* at, U128 value) {
  // Nineteen digits a division by 10^19: the top part as it is, at most two
  // parts below it of nineteen digits each, leading zeros kept.
  constexpr std::uint64_t TEN_TO_19 = 10000000000000000000U;
  constexpr int PART = 19;
  std::uint64_t parts[2] = {};
  int below = 0;
  while (!value.fits_word() || value.low >= TEN_TO_19) {
    const Division<std::uint64_t> step = divide(value, TEN_TO_19);
    parts[below++] = step.remainder;
    value = step.quotient;
  }
  at = std::to_chars(at, at + PART + 1, value.low).ptr;
  while (below-- > 0) {
    char part[PART + 1];
    const char* const end = std::to_chars(part, part + PART + 1, parts[below]).ptr;
    const auto length = static_cast<int>(end - part);
    at = std::fill_n(at, PART - length, '0');
    at = std::copy(static_cast<const char*>(part), end, at);
  }
  return at;
}

}  // namespace lcm
