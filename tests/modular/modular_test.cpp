// SPDX-License-Identifier: MIT
// Powers, inverses and square roots by plain division, checked by the
// oracle's own products: a power against its square-and-multiply, an
// inverse by multiplying back, a root by squaring back.
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "base/u128.hpp"
#include "modular/modular.hpp"
#include "support/oracle.hpp"

namespace lcm {
namespace {

// Primes below 2^32 of every size, both residues of 4 among them and those
// with a high power of 2 in p - 1, where Tonelli and Shanks take longest.
std::vector<std::uint64_t> primes_below_two_to_the_32() {
  std::vector<std::uint64_t> primes = {3, 5, 7, 13, 17, 97, 257, 65537, 998244353, 4294967291};
  std::mt19937_64 random(32);
  while (primes.size() < 60) {
    const std::uint64_t n = (random() >> (32 + random() % 30)) | 1;
    if (n > 2 && oracle::is_prime_64(n)) primes.push_back(n);
  }
  return primes;
}

TEST(PowerMod, AgreesWithTheOracle) {
  std::mt19937_64 random(1);
  for (const std::uint64_t p : primes_below_two_to_the_32()) {
    for (int i = 0; i < 50; ++i) {
      const std::uint64_t base = random();
      const std::uint64_t exponent = random() >> (random() % 64);
      ASSERT_EQ(power_mod(base, exponent, p), oracle::power_mod(base, exponent, p))
          << base << "^" << exponent << " mod " << p;
    }
    EXPECT_EQ(power_mod(p, 5, p), 0U);
    EXPECT_EQ(power_mod(7, 0, p), 1U);
  }
}

TEST(InverseMod, MultipliesBackToOneOrSaysThereIsNone) {
  std::mt19937_64 random(2);
  for (int i = 0; i < 4000; ++i) {
    const std::uint64_t n = (random() >> (random() % 63)) | 1;
    const std::uint64_t a = random();
    const std::uint64_t inverse = inverse_mod(a, n);
    if (std::gcd(a, n) != 1) {
      ASSERT_EQ(inverse, 0U) << a << " mod " << n;
    } else {
      ASSERT_LT(inverse, n);
      ASSERT_EQ(oracle::times_mod(a % n, inverse, n), 1 % n) << a << " mod " << n;
    }
  }
  // Two words: modulo primes every a but 0 has an inverse; a and n with a
  // common factor g, none.
  for (int i = 0; i < 300; ++i) {
    const int bits = 2 + static_cast<int>(random() % 126);
    const U128 p = oracle::random_prime_128(random, bits);
    const U128 a = U128(random(), random());
    const U128 inverse = inverse_mod(a, p);
    if (a % p == U128(0)) {
      ASSERT_EQ(inverse, U128(0));
      continue;
    }
    ASSERT_LT(inverse, p);
    ASSERT_EQ(oracle::times_mod_128(a % p, inverse, p), U128(1)) << oracle::decimal_128(p);
    const U128 g = U128(2 + random() % 1000);
    const U128 k = U128(1 + (random() >> 1));
    ASSERT_EQ(inverse_mod(g * k, g * (U128(random()) | U128(1))), U128(0));
  }
}

TEST(SqrtMod, SquaresBack) {
  std::mt19937_64 random(3);
  for (const std::uint64_t p : primes_below_two_to_the_32()) {
    for (int i = 0; i < 40; ++i) {
      const std::uint64_t x = 1 + random() % (p - 1);
      const std::uint64_t square = oracle::times_mod(x, x, p);
      const std::uint64_t root = sqrt_mod(square, p);
      ASSERT_LT(root, p);
      ASSERT_EQ(oracle::times_mod(root, root, p), square) << square << " mod " << p;
    }
  }
}

}  // namespace
}  // namespace lcm
