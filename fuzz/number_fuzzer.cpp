// SPDX-License-Identifier: MIT
// Checks that the LCM as a number comes out the same by both ways: by gcds
// (decimal_of_lcm), by the numbers' factorisations multiplied out
// (decimal_of_product), and by gcds after the first numbers' factorisations.
// An input is a list: each number the product of one to three parts of up
// to eight bytes while it stays below 2^128, so that numbers share factors
// of every size; at most three numbers above 2^64, as each factorises in
// milliseconds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "base/prime_power.hpp"
#include "cli/list_lcm.hpp"
#include "decimal/decimal.hpp"
#include "factor/factor.hpp"
#include "support/oracle.hpp"
#include "support/tables.hpp"

namespace {

// Returns: the next part of data from at, a control byte (its low bits the
// length) and up to eight bytes, least significant first; at least 1.
std::uint64_t next_part(std::span<const std::uint8_t> data, std::size_t& at, bool& more) {
  const std::size_t length = 1 + data[at++] % 8;
  std::uint64_t part = 0;
  for (std::size_t i = 0; i < length && at < data.size(); ++i) {
    part |= std::uint64_t{data[at++]} << (8 * i);
  }
  more = (data[at - 1] & 0x80) != 0;
  return part == 0 ? 1 : part;
}

std::string text_of(const lcm::Buffer<char>& digits) { return {digits.begin(), digits.end()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace lcm;
  constexpr std::size_t MOST_NUMBERS = 40;
  constexpr std::size_t MOST_WIDE = 3;
  const std::span<const std::uint8_t> data(bytes, size);
  std::vector<U128> numbers;
  std::size_t wide = 0;
  for (std::size_t at = 0; at < data.size() && numbers.size() < MOST_NUMBERS;) {
    U128 number(1);
    bool more = true;
    for (int parts = 0; parts < 3 && more && at < data.size(); ++parts) {
      const U256 product = multiply_full(number, U128(next_part(data, at, more)));
      if (product.high != U128(0)) break;
      number = product.low;
    }
    if (!number.fits_word() && ++wide > MOST_WIDE) break;
    numbers.push_back(number);
  }
  Buffer<PrimePower> powers;
  Buffer<PrimePower> first_powers;
  WideFactors factors;
  const std::size_t half = numbers.size() / 2;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::size_t count = factorize_wide(testing::tables(), factors, numbers[i]);
    powers.append(std::span(factors).first(count));
    if (i + 1 == half) {
      first_powers.append(powers);
      reduce_to_lcm(first_powers);
    }
  }
  reduce_to_lcm(powers);
  const std::string by_factors = text_of(decimal_of_product(powers));
  const std::string by_gcds = text_of(decimal_of_lcm(numbers));
  const std::string joined =
      text_of(decimal_of_lcm(first_powers, std::span(numbers).subspan(half)));
  if (by_gcds != by_factors || joined != by_factors) {
    std::fprintf(stderr, "the ways disagree on a list of %zu numbers:\n", numbers.size());
    for (const U128 number : numbers) {
      std::fprintf(stderr, "%s\n", oracle::decimal_128(number).c_str());
    }
    std::fprintf(stderr, "factors %s\ngcds    %s\njoined  %s\n", by_factors.c_str(),
                 by_gcds.c_str(), joined.c_str());
    std::abort();
  }
  return 0;
}
