// SPDX-License-Identifier: MIT
// Checks factorize, merge_lcm and direct_lcm on arbitrary positive 32-bit
// values against 64-bit arithmetic: each factorisation multiplies back to its
// value with distinct ascending primes, the merge multiplies out to the LCM,
// and direct_lcm refuses exactly the pairs that the guard, computed apart in
// 64 bits, refuses, and answers the others with their LCM.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>

#include "arith/arith.hpp"
#include "support/oracle.hpp"
#include "support/tables.hpp"

namespace {

using namespace lcm;

void expect(const std::string& problem, std::int32_t a, std::int32_t b) {
  if (problem.empty()) return;
  std::fprintf(stderr, "arith fault for %d,%d: %s\n", a, b, problem.c_str());
  std::abort();
}

// Maps four bytes onto 1 to 2147483647.
std::int32_t positive(const std::uint8_t* bytes) {
  std::uint32_t raw;
  std::memcpy(&raw, bytes, sizeof raw);
  raw &= 0x7fffffffU;
  return raw == 0 ? 1 : static_cast<std::int32_t>(raw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FactorTables& tables = testing::tables();
  static FactorList list;
  for (std::size_t at = 0; at + 8 <= size; at += 8) {
    const std::int32_t a = positive(data + at);
    const std::int32_t b = positive(data + at + 4);
    const std::int64_t truth = std::lcm(std::int64_t{a}, std::int64_t{b});
    for (const std::int32_t value : {a, b}) {
      const std::int32_t count =
          factorize(tables, list.primes, list.exponents, value);
      expect(oracle::check_factorization(list.primes, list.exponents, count, value), a, b);
    }
    merge_lcm(a, b, tables, list.primes, list.exponents);
    expect(oracle::check_factorization(list.primes, list.exponents,
                                       oracle::length_of(list.primes), truth),
           a, b);
    const std::int32_t direct = direct_lcm(a, b);
    if ((direct == 0) != oracle::guard_refuses(a, b)) {
      expect(direct == 0 ? "refused a pair the guard accepts"
                         : "answered a pair the guard refuses",
             a, b);
    }
    if (direct != 0 && direct != truth) expect("direct answer is not the LCM", a, b);
  }
  return 0;
}
