// SPDX-License-Identifier: MIT
// Checks factorize_wide on arbitrary 64-bit values, eight bytes each: the
// values of an input take the ways of trial division that this processor
// runs in turn, starting from the one its first byte picks, so that every
// input with as many values as ways runs each (the ways with the lanes below
// 2^40 and those without). The oracle multiplies the factors back and proves
// each prime by its own test.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "support/oracle.hpp"
#include "support/tables.hpp"
#include "factor/factor.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lcm;
  static const DivisionWays ways = runnable_division_ways();
  const std::size_t first_way = size > 0 ? data[0] % ways.count : 0;
  for (std::size_t at = 0, w = first_way; at + 8 <= size; at += 8, w = (w + 1) % ways.count) {
    std::uint64_t value;
    std::memcpy(&value, data + at, sizeof value);
    WideFactors factors;
    const std::size_t count = factorize_wide(testing::tables_for(ways.ways[w]), factors, value);
    const std::string problem = oracle::check_wide_factorization(
        std::span(factors).first(count), value == 0 ? 1 : value);
    if (!problem.empty()) {
      std::fprintf(stderr, "factorize_wide fault for %llu by the %s way: %s\n",
                   static_cast<unsigned long long>(value),
                   std::string(DIVISION_WAY_NAMES[static_cast<std::size_t>(ways.ways[w])]).c_str(),
                   problem.c_str());
      std::abort();
    }
  }
  return 0;
}
