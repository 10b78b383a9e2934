// SPDX-License-Identifier: MIT
// 128-bit integers, checked against arithmetic on 32-bit digits written
// here: sums, differences and order digit by digit, products by the
// schoolbook on digits, divisions by multiplying back, roots by squaring
// back, decimals by dividing by ten digit by digit.
#include <array>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/u128.hpp"
#include "support/oracle.hpp"

namespace lcm {
namespace {

// A number as little-endian 32-bit digits.
template <std::size_t DIGITS>
using Digits = std::array<std::uint32_t, DIGITS>;

Digits<4> digits_of(U128 a) {
  return {static_cast<std::uint32_t>(a.low), static_cast<std::uint32_t>(a.low >> 32),
          static_cast<std::uint32_t>(a.high), static_cast<std::uint32_t>(a.high >> 32)};
}

// The schoolbook on 32-bit digits: every product below 2^64, carried at once.
template <std::size_t A, std::size_t B>
Digits<A + B> times(const Digits<A>& a, const Digits<B>& b) {
  Digits<A + B> product{};
  for (std::size_t i = 0; i < A; ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < B; ++j) {
      const std::uint64_t t = std::uint64_t{a[i]} * b[j] + product[i + j] + carry;
      product[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    product[i + B] = static_cast<std::uint32_t>(carry);
  }
  return product;
}

Digits<8> plus(Digits<8> a, const Digits<4>& b) {
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const std::uint64_t t = std::uint64_t{a[i]} + (i < 4 ? b[i] : 0) + carry;
    a[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  return a;
}

// Numbers of every size: uniform, and small, near 2^32, 2^64 and 2^128.
std::vector<U128> samples() {
  std::mt19937_64 random(128);
  std::vector<U128> values = {U128(0), U128(1), U128(2), U128(UINT32_MAX), U128(1ULL << 32),
                              U128(UINT64_MAX), U128(1, 0), U128(1, 1), U128_MAX,
                              U128_MAX - U128(1), U128(1ULL << 63, 0)};
  for (int i = 0; i < 400; ++i) {
    U128 value(random(), random());
    values.push_back(value >> static_cast<int>(random() % 128));
  }
  return values;
}

// Sums and differences of digits with their carries and borrows, modulo
// 2^128; and the order of two numbers, digit by digit from the top.
Digits<4> digit_sum(const Digits<4>& a, const Digits<4>& b) {
  Digits<4> sum{};
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint64_t t = std::uint64_t{a[i]} + b[i] + carry;
    sum[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  return sum;
}
Digits<4> digit_difference(const Digits<4>& a, const Digits<4>& b) {
  Digits<4> difference{};
  std::uint64_t borrow = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint64_t t = std::uint64_t{a[i]} - b[i] - borrow;
    difference[i] = static_cast<std::uint32_t>(t);
    borrow = (t >> 32) != 0 ? 1 : 0;
  }
  return difference;
}
int digit_order(const Digits<4>& a, const Digits<4>& b) {
  for (std::size_t i = 4; i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// The product of two words as the compiler forms it at compile time, by
// 32-bit halves, whatever the build has: the portable path, which i686
// runs.
static_assert(multiply_words(UINT64_MAX, UINT64_MAX) == U128(UINT64_MAX - 1, 1));
static_assert(multiply_words(std::uint64_t{1} << 63, std::uint64_t{1} << 63) ==
              U128(std::uint64_t{1} << 62, 0));
static_assert(multiply_words((std::uint64_t{1} << 32) + 1, (std::uint64_t{1} << 32) - 1) ==
              U128(0, UINT64_MAX));
static_assert(multiply_words(0xFFFFFFFF00000001U, 0xFFFFFFFF00000001U) ==
              U128(0xFFFFFFFE00000002U, 0xFFFFFFFE00000001U));

TEST(U128, ProductsAgreeWithTheSchoolbookOnDigits) {
  const std::vector<U128> values = samples();
  for (const U128 a : values) {
    for (std::size_t k = 0; k < values.size(); k += 7) {
      const U128 b = values[k];
      const Digits<8> expected = times(digits_of(a), digits_of(b));
      const U256 product = multiply_full(a, b);
      const Digits<4> low = digits_of(product.low);
      const Digits<4> high = digits_of(product.high);
      for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(low[i], expected[i]);
        ASSERT_EQ(high[i], expected[i + 4]);
      }
      ASSERT_EQ(digits_of(a * b), low);
      // One word by one, against the schoolbook on their two digits each.
      const Digits<2> a_low = {static_cast<std::uint32_t>(a.low),
                               static_cast<std::uint32_t>(a.low >> 32)};
      const Digits<2> b_low = {static_cast<std::uint32_t>(b.low),
                               static_cast<std::uint32_t>(b.low >> 32)};
      ASSERT_EQ(digits_of(multiply_words(a.low, b.low)), times(a_low, b_low));
    }
  }
}

// Divisors of two words with a small top word beside dividends near 2^128,
// where the quotient's estimate falls furthest short (by 2, the most its
// correction allows in the checked builds), then every pair of samples.
std::vector<std::pair<U128, U128>> division_cases() {
  std::vector<std::pair<U128, U128>> cases = {
      {oracle::number_128("340282366870168373676552817935601615402"),
       oracle::number_128("18629679747326043828")},
      {U128_MAX, U128(1, 0)},
      {U128_MAX, U128(1, UINT64_MAX)},
      {U128_MAX - U128(1, 0), U128(1, 1)}};
  std::mt19937_64 random(65);
  for (int i = 0; i < 4000; ++i) {
    const U128 d(1 + random() % 3, random());
    cases.push_back({U128_MAX - (U128(random(), random()) >> (28 + random() % 100)), d});
  }
  const std::vector<U128> values = samples();
  for (const U128 n : values) {
    for (const U128 d : values) cases.push_back({n, d});
  }
  return cases;
}

TEST(U128, DivisionsMultiplyBack) {
  for (const auto& [n, d] : division_cases()) {
    {
      if (d == U128(0)) continue;
      const Division<U128> division = divide(n, d);
      ASSERT_LT(division.remainder, d) << n.high << ":" << n.low << " / " << d.high << ":" << d.low;
      const Digits<8> back = plus(times(digits_of(division.quotient), digits_of(d)),
                                  digits_of(division.remainder));
      const Digits<4> expected = digits_of(n);
      for (std::size_t i = 0; i < 8; ++i) {
        ASSERT_EQ(back[i], i < 4 ? expected[i] : 0U)
            << n.high << ":" << n.low << " / " << d.high << ":" << d.low;
      }
      if (d.fits_word()) {
        const Division<std::uint64_t> by_word = divide(n, d.low);
        ASSERT_EQ(by_word.quotient, division.quotient);
        ASSERT_EQ(U128(by_word.remainder), division.remainder);
      }
    }
  }
}

TEST(U128, ShiftsComparisonsAndSums) {
  const std::vector<U128> values = samples();
  for (const U128 a : values) {
    for (int shift = 0; shift < 128; shift += 13) {
      const U128 power = U128(1) << shift;
      ASSERT_EQ((a << shift) >> shift, a & ((U128_MAX >> shift)));
      ASSERT_EQ(a << shift, a * power);
      ASSERT_EQ((a >> shift), divide(a, power).quotient);
    }
    for (std::size_t k = 0; k < values.size(); k += 5) {
      const U128 b = values[k];
      ASSERT_EQ(digits_of(a + b), digit_sum(digits_of(a), digits_of(b)));
      ASSERT_EQ(digits_of(a - b), digit_difference(digits_of(a), digits_of(b)));
      const int order = digit_order(digits_of(a), digits_of(b));
      ASSERT_EQ(a < b, order < 0);
      ASSERT_EQ(a == b, order == 0);
      ASSERT_EQ(a > b, order > 0);
    }
  }
  // Carries and borrows across the words' edge, one by one.
  EXPECT_EQ(U128(0, UINT64_MAX) + U128(1), U128(1, 0));
  EXPECT_EQ(U128(1, 0) - U128(1), U128(0, UINT64_MAX));
  EXPECT_EQ(U128_MAX + U128(1), U128(0));
  EXPECT_EQ(U128(0) - U128(1), U128_MAX);
}

TEST(U128, GcdRootAndDecimal) {
  std::mt19937_64 random(129);
  for (int i = 0; i < 2000; ++i) {
    // Coprime cofactors times a common factor: the gcd is that factor.
    std::uint64_t x = random() >> (random() % 40) | 1;
    std::uint64_t y = random() >> (random() % 40);
    while (std::gcd(x, y) != 1) ++y;
    const std::uint64_t g = random() >> (random() % 63 + 1) | 1;
    const U128 a = multiply_words(g, x);
    const U128 b = multiply_words(g, y);
    ASSERT_EQ(gcd128(a, b), U128(g)) << g << " " << x << " " << y;
    if (a.bit_width() <= 125 && b.bit_width() <= 123) {
      ASSERT_EQ(gcd128(a << 3, b << 5), U128(g) << 3);
    }
  }
  for (const U128 n : samples()) {
    const U128 root = square_root(n);
    const Digits<8> square = times(digits_of(root), digits_of(root));
    const Digits<8> next = times(digits_of(root + U128(1)), digits_of(root + U128(1)));
    // root^2 <= n < (root + 1)^2, compared digit by digit from the top.
    const auto compare = [](const Digits<8>& a, const Digits<4>& b) {
      for (std::size_t i = 8; i-- > 0;) {
        const std::uint32_t bi = i < 4 ? b[i] : 0;
        if (a[i] != bi) return a[i] < bi ? -1 : 1;
      }
      return 0;
    };
    ASSERT_LE(compare(square, digits_of(n)), 0) << n.high << ":" << n.low;
    ASSERT_GT(compare(next, digits_of(n)), 0) << n.high << ":" << n.low;
    // The decimal, by dividing the digits by ten here.
    Digits<4> left = digits_of(n);
    std::string expected;
    do {
      std::uint64_t remainder = 0;
      for (std::size_t i = 4; i-- > 0;) {
        const std::uint64_t t = (remainder << 32) | left[i];
        left[i] = static_cast<std::uint32_t>(t / 10);
        remainder = t % 10;
      }
      expected.insert(expected.begin(), static_cast<char>('0' + remainder));
    } while (left[0] != 0 || left[1] != 0 || left[2] != 0 || left[3] != 0);
    char text[U128_DIGITS];
    EXPECT_EQ(std::string(text, write_decimal_128(text, n)), expected);
  }
  // Where the nineteen-digit parts meet, and their leading zeros.
  constexpr std::uint64_t TEN_19 = 10000000000000000000U;
  const std::vector<std::pair<U128, std::string>> decimals = {
      {U128(0), "0"},
      {U128(TEN_19 - 1), "9999999999999999999"},
      {U128(TEN_19), "10000000000000000000"},
      {multiply_words(TEN_19, TEN_19), "1" + std::string(38, '0')},
      {multiply_words(TEN_19, TEN_19) + U128(7), "1" + std::string(37, '0') + "7"},
      {multiply_words(TEN_19, 3) + U128(42), "3" + std::string(17, '0') + "42"},
      {U128_MAX, "340282366920938463463374607431768211455"},
  };
  for (const auto& [value, expected] : decimals) {
    char text[U128_DIGITS];
    EXPECT_EQ(std::string(text, write_decimal_128(text, value)), expected);
  }
}

// A common factor beyond one word, a number and its multiple, a number and
// 1: where both numbers stay beyond a word to the end, and where one falls
// below it while the other does not.
TEST(U128, GcdOfWideNumbers) {
  const U128 prime(0x7FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF);  // 2^127 - 1
  const U128 wide_odd(0x1FFFF, 0xFFFFFFFFFFFFFFF1);  // 81 bits, odd
  const std::vector<std::array<U128, 3>> cases = {
      {prime, prime, prime},
      {prime, U128(1), U128(1)},
      {prime, U128(0), prime},
      {wide_odd * U128(3), wide_odd * U128(5), wide_odd},
      {wide_odd * U128(6), wide_odd * U128(40), wide_odd * U128(2)},
      {wide_odd * U128(12345), wide_odd, wide_odd},
      {wide_odd * U128(12345), U128(15), U128(15)},
      {U128(1) << 127, U128(1) << 64, U128(1) << 64},
  };
  for (const auto& [a, b, expected] : cases) {
    EXPECT_EQ(gcd128(a, b), expected) << a.high << ":" << a.low << ", " << b.high << ":" << b.low;
    EXPECT_EQ(gcd128(b, a), expected);
  }
}

}  // namespace
}  // namespace lcm
