// SPDX-License-Identifier: MIT
// The arithmetic modulo a number of one or two words, reduced and lazy,
// checked against the oracle's products modulo n, formed with no Montgomery
// form at all.
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "lcm_config.hpp"
#include "support/oracle.hpp"
#include "modular/montgomery.hpp"
#include "base/u128.hpp"

namespace lcm {
namespace {

constexpr std::uint64_t LAZY_BELOW = Montgomery64::LAZY_BELOW;

// Moduli from the largest the lazy arithmetic takes down to small ones.
constexpr std::uint64_t LAZY_MODULI[] = {LAZY_BELOW - 1, LAZY_BELOW - 93,
                                         (std::uint64_t{1} << 59) + 1,
                                         (std::uint64_t{1} << 42) + 15, 1000003};
// And those that only the reduced arithmetic takes, up to the largest.
constexpr std::uint64_t REDUCED_MODULI[] = {UINT64_MAX, UINT64_MAX - 58,
                                            (std::uint64_t{1} << 62) + 1, LAZY_BELOW + 1};

// Whether v, a result of the form, stands for x y / R: v R = x y mod n.
bool stands_for_product(std::uint64_t v, std::uint64_t x, std::uint64_t y, std::uint64_t n) {
  const std::uint64_t r = (0 - n) % n;  // R = 2^64 mod n
  return oracle::times_mod(v, r, n) == oracle::times_mod(x, y, n);
}

// The high word of a product, by the schoolbook on 32-bit halves.
std::uint64_t high_by_halves(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t parts[4] = {(a & 0xFFFFFFFFU) * (b & 0xFFFFFFFFU),
                                  (a >> 32) * (b & 0xFFFFFFFFU), (a & 0xFFFFFFFFU) * (b >> 32),
                                  (a >> 32) * (b >> 32)};
  const std::uint64_t middle = (parts[0] >> 32) + (parts[1] & 0xFFFFFFFFU) +
                               (parts[2] & 0xFFFFFFFFU);
  return parts[3] + (parts[1] >> 32) + (parts[2] >> 32) + (middle >> 32);
}

TEST(Montgomery64, HighProductAgreesWithHalves) {
  std::mt19937_64 random(128);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t a = random() >> (random() % 64);
    const std::uint64_t b = random() >> (random() % 64);
    ASSERT_EQ(high_product(a, b), high_by_halves(a, b)) << a << " " << b;
  }
  EXPECT_EQ(high_product(UINT64_MAX, UINT64_MAX), UINT64_MAX - 1);
}

TEST(Montgomery64, ReducedProductsAreResiduesOfTheProduct) {
  std::mt19937_64 random(64);
  using Moduli = std::span<const std::uint64_t>;
  for (const Moduli moduli : {Moduli(LAZY_MODULI), Moduli(REDUCED_MODULI)}) {
    for (const std::uint64_t n : moduli) {
      const std::uint64_t odd = n | 1;
      const Montgomery64 form(odd);
      const Residue r2 = form.r_squared();
      for (int i = 0; i < 2000; ++i) {
        const Residue x{random() % odd};
        const Residue y{i == 0 ? odd - 1 : random() % odd};
        const Residue v = form.mul(x, y);
        ASSERT_LT(v.v, odd);
        ASSERT_TRUE(stands_for_product(v.v, x.v, y.v, odd)) << odd << ": " << x.v << " " << y.v;
        const std::uint64_t plain = random();
        ASSERT_EQ(form.from_form(form.to_form(plain, r2)), plain % odd) << odd;
        // x + y - n where the sum carries out of the word or reaches n.
        const std::uint64_t sum = x.v + y.v;
        ASSERT_EQ(form.add(x, y).v, sum < x.v || sum >= odd ? sum - odd : sum) << odd;
        ASSERT_EQ((form.add(form.sub(x, y), y)), x) << odd;
      }
    }
  }
}

TEST(Montgomery64, LazyProductIsBelowTwoNAndCongruent) {
  std::mt19937_64 random(60);
  for (const std::uint64_t n : LAZY_MODULI) {
    const Montgomery64 form(n);
    for (int i = 0; i < 2000; ++i) {
      // Operands up to 4n each: their product is below 16 n^2 < n 2^64.
      const Mod<4> x{random() % (4 * n)};
      const Mod<4> y{random() % (4 * n)};
      const Mod<2> v = form.mul_lazy(x, y);
      ASSERT_GT(v.v, 0U) << n << ": " << x.v << " " << y.v;
      ASSERT_LT(v.v, 2 * n) << n << ": " << x.v << " " << y.v;
      ASSERT_TRUE(stands_for_product(v.v, x.v, y.v, n)) << n << ": " << x.v << " " << y.v;
    }
  }
}

// Sums and differences over their whole ranges (operands below 2n, as
// products leave them), then multiplied as the curves do: a sum by a
// difference, and a difference plus a product by a product. The results
// stay below 2n and congruent to the reduced arithmetic's, whichever
// operand is the larger.
TEST(Montgomery64, LazyChainsAgreeWithReduced) {
  std::mt19937_64 random(61);
  for (const std::uint64_t n : LAZY_MODULI) {
    const Montgomery64 form(n);
    const Lazy lazy(form);
    const Reduced reduced{form};
    for (int i = 0; i < 2000; ++i) {
      const Mod<2> x{random() % (2 * n)};
      const Mod<2> y{random() % (2 * n)};
      const Mod<2> z{1 + random() % (2 * n - 1)};
      const Residue xr{x.v % n}, yr{y.v % n}, zr{z.v % n};
      const Mod<2> product = lazy.mul(lazy.add(x, y), lazy.sub(x, y));
      ASSERT_LT(product.v, 2 * n) << n << ": " << x.v << " " << y.v;
      ASSERT_EQ(lazy.reduce(product), reduced.mul(reduced.add(xr, yr), reduced.sub(xr, yr)))
          << n << ": " << x.v << " " << y.v;
      const Mod<2> mixed = lazy.mul(lazy.add(lazy.sub(y, x), z), x);
      ASSERT_LT(mixed.v, 2 * n) << n << ": " << x.v << " " << y.v << " " << z.v;
      ASSERT_EQ(lazy.reduce(mixed), reduced.mul(reduced.add(reduced.sub(yr, xr), zr), xr))
          << n << ": " << x.v << " " << y.v << " " << z.v;
      const std::uint64_t mask = 0 - static_cast<std::uint64_t>(i % 2);
      ASSERT_EQ(lazy.reduce(lazy.double_where(mask, x)), reduced.double_where(mask, xr));
    }
  }
}

// Two words: moduli from the largest odd number down to just above one
// word, about the lazy bound R / 16 on both sides, and operands at their
// edges (0, 1, 2, n / 2, n - 2, n - 1) and in between.
const std::vector<U128> MODULI_128 = {
    U128_MAX,
    U128_MAX - U128(158),                 // 2^128 - 159, prime
    U128(1) << 127 | U128(1),
    Montgomery128::LAZY_BELOW + U128(1),  // the reduced view's smallest
    Montgomery128::LAZY_BELOW - U128(1),  // the lazy view's largest
    U128(1, 1),                           // 2^64 + 1
    U128(1, UINT64_MAX),
    U128(0x0123456789ABCDEFU, 0xFEDCBA9876543211U),
};

// Whether v, a result of the form, stands for x y / R: v R = x y mod n,
// each product formed by the oracle.
bool stands_for_product_128(U128 v, U128 x, U128 y, U128 n) {
  const U128 word = U128(1, 0) % n;  // 2^64 mod n, by the division the U128 test checks
  const U128 r = oracle::times_mod_128(word, word, n);
  return oracle::times_mod_128(v, r, n) == oracle::times_mod_128(x, y, n);
}

std::vector<U128> edge_operands(U128 n, std::mt19937_64& random) {
  std::vector<U128> operands = {U128(0), U128(1), U128(2), n >> 1, n - U128(2), n - U128(1)};
  for (int i = 0; i < 24; ++i) operands.push_back(U128(random(), random()) % n);
  return operands;
}

TEST(Montgomery128, ProductsAreResiduesOfTheProductAtTheEdges) {
  std::mt19937_64 random(128);
  for (const U128 n : MODULI_128) {
    const Montgomery128 form(n);
    const std::vector<U128> operands = edge_operands(n, random);
    for (const U128 x : operands) {
      for (const U128 y : operands) {
        const Residue128 v = form.mul(Residue128{x}, Residue128{y});
        ASSERT_LT(v.v, n) << oracle::decimal_128(n);
        ASSERT_TRUE(stands_for_product_128(v.v, x, y, n))
            << oracle::decimal_128(n) << ": " << oracle::decimal_128(x) << " "
            << oracle::decimal_128(y);
      }
      // In and out of the form, and the masked sum and difference.
      ASSERT_EQ(form.from_form(form.to_form(x, form.r_squared())), x);
      const Residue128 y{operands[operands.size() - 1 - (x.low % operands.size())]};
      // x + y - n where the sum carries out of the two words or reaches n.
      const U128 sum = x + y.v;
      ASSERT_EQ(form.add(Residue128{x}, y).v, sum < x || sum >= n ? sum - n : sum)
          << oracle::decimal_128(n);
      ASSERT_EQ(form.add(form.sub(Residue128{x}, y), y).v, x) << oracle::decimal_128(n);
    }
  }
}

// The lazy product of two words, for moduli below R / 16: operands up to
// 4n each, a result in (0, 2n) congruent to the product.
TEST(Montgomery128, LazyProductIsBelowTwoNAndCongruent) {
  std::mt19937_64 random(129);
  for (const U128 n : MODULI_128) {
    const Montgomery128 form(n);
    if (!form.lazy_allowed()) continue;
    for (const U128 x : edge_operands(n, random)) {
      for (const U128 y : {U128(0), U128(1), n - U128(1), n, 2 * n - U128(1), 4 * n - U128(1)}) {
        const Mod<4, U128> xs{x * U128(3)};
        const Mod<2, U128> v = form.mul_lazy(xs, Mod<4, U128>{y});
        ASSERT_LT(v.v, n * U128(2)) << oracle::decimal_128(n);
        ASSERT_TRUE(stands_for_product_128(v.v % n, (x * U128(3)) % n, y % n, n))
            << oracle::decimal_128(n) << ": " << oracle::decimal_128(x);
      }
    }
  }
}

// A value outside its bound is a broken contract: the check builds stop
// there, loudly, rather than compute with it.
TEST(Montgomery64, AValueBeyondItsBoundStopsTheCheckBuilds) {
#if LCM_CHECK_CONTRACTS && !defined(_WIN32)
  const Montgomery64 form(1000003);
  EXPECT_DEATH(static_cast<void>(form.mul_lazy(Mod<4>{4 * 1000003}, Mod<1>{1})),
               "broken contract");
  const Montgomery64 large((std::uint64_t{1} << 61) + 1);
  EXPECT_DEATH(static_cast<void>(Lazy(large)), "broken contract");
#else
  GTEST_SKIP() << "contracts are checked in the sanitize and fuzz builds";
#endif
}

}  // namespace
}  // namespace lcm
