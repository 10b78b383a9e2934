// SPDX-License-Identifier: MIT
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogue/printer.hpp"
#include "support/memory_streams.hpp"

namespace lcm {
namespace {

std::string printed(const std::vector<std::int32_t>& primes,
                    const std::vector<std::int32_t>& exponents) {
  FactorList list{};
  std::copy(primes.begin(), primes.end(), list.primes.begin());
  std::copy(exponents.begin(), exponents.end(), list.exponents.begin());
  testing::MemorySink sink;
  auto out = std::make_unique<Writer>(testing::sink_of(sink));
  print_factorization(*out, list.primes, list.exponents);
  flush(*out);
  return sink.written;
}

TEST(PrintFactorization, PrimePowersJoinedByTimes) {
  struct Case {
    std::vector<std::int32_t> primes, exponents;
    std::string expected;
  };
  const Case cases[] = {
      {{2, 3, 5}, {4, 1, 5}, "2^4 x 3 x 5^5\n\n"},
      {{2}, {1}, "2\n\n"},
      {{2}, {16}, "2^16\n\n"},
      {{3, 2147483647}, {1, 1}, "3 x 2147483647\n\n"},
      {{2, 5, 7, 149, 311, 331}, {2, 1, 1, 1, 1, 1}, "2^2 x 5 x 7 x 149 x 311 x 331\n\n"},
      {{2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31},
       {30, 19, 13, 11, 8, 8, 7, 7, 6, 6, 6},
       "2^30 x 3^19 x 5^13 x 7^11 x 11^8 x 13^8 x 17^7 x 19^7 x 23^6 x 29^6 x 31^6\n\n"},
      {{}, {}, "No number\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printed(c.primes, c.exponents), c.expected);
  }
}

TEST(PrintNumericAnswer, EchoesThePairInOrder) {
  testing::MemorySink sink;
  auto out = std::make_unique<Writer>(testing::sink_of(sink));
  print_numeric_answer(*out, 18, 12, 36);
  print_numeric_answer(*out, 1, 2147483647, 2147483647);
  flush(*out);
  EXPECT_EQ(sink.written, "LCM(18,12)=36\n\nLCM(1,2147483647)=2147483647\n\n");
}

}  // namespace
}  // namespace lcm
