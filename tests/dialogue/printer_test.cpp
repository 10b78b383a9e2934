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

TEST(Printer, AnswersAcrossBlockEdgesArriveWhole) {
  // Lines of every length, so that they meet the end of the block at every
  // offset and are written both in one go and piece by piece.
  FactorList list{};
  const std::int32_t primes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 2147483629};
  testing::MemorySink sink;
  auto out = std::make_unique<Writer>(testing::sink_of(sink));
  std::string expected;
  for (std::int32_t i = 0; i < 20000; ++i) {
    const std::int32_t a = 1 + i * 104723 % 2147483647;
    print_numeric_answer(*out, a, i, 2147483647 - i);
    expected.append("LCM(").append(std::to_string(a)).append(",");
    expected.append(std::to_string(i)).append(")=");
    expected.append(std::to_string(2147483647 - i)).append("\n\n");
    const std::size_t count = 1 + static_cast<std::size_t>(i) % 10;
    std::string line;
    for (std::size_t k = 0; k < count; ++k) {
      list.primes[k] = primes[(k + static_cast<std::size_t>(i)) % 10];
      list.exponents[k] = 1 + (i + static_cast<std::int32_t>(k)) % 31;
      if (k > 0) line.append(" x ");
      line.append(std::to_string(list.primes[k]));
      if (list.exponents[k] > 1) line.append("^").append(std::to_string(list.exponents[k]));
    }
    list.primes[count] = 0;
    list.exponents[count] = 0;
    print_factorization(*out, list.primes, list.exponents);
    expected.append(line).append("\n\n");
  }
  ASSERT_TRUE(flush(*out));
  ASSERT_GT(expected.size(), 4 * OUTPUT_BLOCK);
  EXPECT_EQ(sink.written, expected);
}

}  // namespace
}  // namespace lcm
