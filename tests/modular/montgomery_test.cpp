// SPDX-License-Identifier: MIT
// The arithmetic modulo a number of one or two words, reduced and lazy,
// checked against the oracle's products modulo n, formed with no Montgomery
// form at all.
#include <cstdint>
#include <random>
#include <span>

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
