// SPDX-License-Identifier: MIT
// The prime table and the divisor table, built once and shared by the tests,
// the fuzzers and the benchmarks.
#pragma once

#include "arith/arith.hpp"

namespace lcm::testing {

struct Tables {
  Tables() {
    build_prime_table(primes);
    build_divisor_table(primes, divisors);
  }
  PrimeTable primes;
  DivisorTable divisors;
};

inline const Tables& tables() {
  static const Tables built;
  return built;
}

}  // namespace lcm::testing
