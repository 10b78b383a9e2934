// SPDX-License-Identifier: MIT
// Checks factorize_wide on arbitrary 128-bit values, sixteen bytes each (the
// low word first), at most two an input, as each takes milliseconds; values
// below 2^64 take the path of 64-bit ones. The oracle multiplies the factors
// back and tests each prime by its own strong tests (a proof below 2^64).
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
  constexpr std::size_t MOST_VALUES = 2;
  for (std::size_t at = 0, values = 0; at + 16 <= size && values < MOST_VALUES;
       at += 16, ++values) {
    std::uint64_t words[2];
    std::memcpy(words, data + at, sizeof words);
    const U128 value(words[1], words[0]);
    WideFactors factors;
    const std::size_t count = factorize_wide(testing::tables(), factors, value);
    const std::string problem = oracle::check_wide_factorization(
        std::span(factors).first(count), value == U128(0) ? U128(1) : value);
    if (!problem.empty()) {
      std::fprintf(stderr, "factorize_wide fault for %s: %s\n", oracle::decimal_128(value).c_str(),
                   problem.c_str());
      std::abort();
    }
  }
  return 0;
}
