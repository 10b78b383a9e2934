// SPDX-License-Identifier: MIT
// The LCM of a list from its numbers' factorisations, against 64-bit LCMs.
#include <cstdint>
#include <numeric>
#include <random>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "cli/list_lcm.hpp"
#include "factor/factor.hpp"
#include "support/oracle.hpp"
#include "support/tables.hpp"

namespace lcm {
namespace {

TEST(ReduceToLcm, TakesEveryPrimeWithItsLargestExponent) {
  Buffer<PrimePower> lcm;
  lcm.append(std::vector<PrimePower>{{3, 1}, {7, 1}});
  lcm.append(std::vector<PrimePower>{{3, 2}, {5, 1}, {7, 1}, {11, 1}});
  lcm.append(std::vector<PrimePower>{});
  lcm.append(std::vector<PrimePower>{{2, 2}, {7, 1}, {13, 4}, {17, 1}});
  reduce_to_lcm(lcm);
  const std::vector<PrimePower> expected = {{2, 2},  {3, 2},  {5, 1}, {7, 1},
                                            {11, 1}, {13, 4}, {17, 1}};
  EXPECT_EQ(std::vector<PrimePower>(lcm.begin(), lcm.end()), expected);
}

// Two to five numbers: two factorisations are merged, more sorted.
TEST(ReduceToLcm, AgreesWithTheLcmOfSmallNumbers) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 2000; ++round) {
    Buffer<PrimePower> lcm;
    std::uint64_t truth = 1;
    for (int i = 0; i < 2 + round % 4; ++i) {
      const std::uint64_t value = 1 + random() % 5000;
      truth = std::lcm(truth, value);
      WideFactors factors;
      const std::size_t count = factorize_wide(testing::tables(), factors, value);
      lcm.append(std::span(factors).first(count));
    }
    reduce_to_lcm(lcm);
    ASSERT_EQ(oracle::check_wide_factorization(lcm, truth), "");
  }
}

}  // namespace
}  // namespace lcm
