// SPDX-License-Identifier: MIT
// The decimal form of a product of prime powers, against the oracle's
// digit-by-digit products.
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "decimal/decimal.hpp"
#include "support/oracle.hpp"

namespace lcm {
namespace {

constexpr std::uint64_t MAX64 = std::numeric_limits<std::uint64_t>::max();

std::string text_of(const Buffer<char>& digits) { return {digits.begin(), digits.end()}; }

// The product's bases need not be prime for its digits: any distinct ones
// of every length will do, so that both multiplications are used. Small
// products also against 64 bits.
TEST(DecimalOfProduct, AgreesWithDigitByDigit) {
  EXPECT_EQ(text_of(decimal_of_product({})), "1");
  const std::vector<PrimePower> small = {{2, 4}, {3, 1}, {5, 5}};
  EXPECT_EQ(text_of(decimal_of_product(small)), "150000");
  const std::vector<PrimePower> largest = {{MAX64 - 58, 1}};
  EXPECT_EQ(text_of(decimal_of_product(largest)), std::to_string(MAX64 - 58));
  std::mt19937_64 random(42);
  for (const std::size_t count : {1, 3, 40, 400}) {
    std::map<std::uint64_t, std::uint32_t> chosen;
    while (chosen.size() < count) {
      const std::uint64_t value = (random() >> (random() % 62)) | 1;
      chosen[value] = 1 + static_cast<std::uint32_t>(random() % 3);
    }
    std::vector<PrimePower> factors;
    for (const auto& [base, exponent] : chosen) factors.push_back({base, exponent});
    EXPECT_EQ(text_of(decimal_of_product(factors)), oracle::product_decimal(factors))
        << count << " bases";
  }
  const std::vector<PrimePower> power = {{2, 64}};
  EXPECT_EQ(text_of(decimal_of_product(power)), oracle::product_decimal(power));
}

}  // namespace
}  // namespace lcm
