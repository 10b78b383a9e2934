// SPDX-License-Identifier: MIT
// Numbers below 2^64 that break factorisers and primality tests, shared by
// the tests of both: primes found near a bound, the base-2 strong
// pseudoprimes that only a Lucas test refuses, Carmichael numbers, and a
// seeded uniform sample. Under an emulator, which runs tens of times
// slower, ranges are sampled.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "support/oracle.hpp"

namespace lcm::testing {

inline constexpr std::uint64_t MAX64 = std::numeric_limits<std::uint64_t>::max();

// The step through a range: 1 natively, 7 under an emulator.
inline std::uint64_t stride() { return std::getenv("LCM_TEST_EMULATED") != nullptr ? 7 : 1; }

// Returns: the count primes nearest below (down) or above top, found by
// the oracle.
inline std::vector<std::uint64_t> primes_near(std::uint64_t top, std::size_t count,
                                              bool down = true) {
  std::vector<std::uint64_t> found;
  for (std::uint64_t n = top; found.size() < count; down ? --n : ++n) {
    if (oracle::is_prime_64(n)) found.push_back(n);
  }
  return found;
}

// Returns: strong pseudoprimes to the bases 2 to 7, 2 to 11, 2 to 13, 2 to
// 17 and 2 to 23, the Fermat number 2^32 + 1, and the composite Mersenne
// numbers 2^p - 1 below 2^64, which pass the strong test to base 2 for
// every p: only a Lucas test can refuse them.
inline std::vector<std::uint64_t> base_two_pseudoprimes() {
  std::vector<std::uint64_t> list = {3215031751,      4294967297,      2152302898747,
                                     3474749660383,   341550071728321, 3825123056546413051};
  for (const int p : {37, 41, 43, 47, 53, 59}) list.push_back((std::uint64_t{1} << p) - 1);
  return list;
}

// Returns: Chernick's Carmichael numbers (6k+1)(12k+1)(18k+1), all three
// factors prime, up to 2^64 (sampled under an emulator).
inline std::vector<std::uint64_t> carmichael_numbers() {
  std::vector<std::uint64_t> found;
  for (std::uint64_t k = 1; k < 1200000; k += stride() > 1 ? 98 : 1) {
    const std::uint64_t a = 6 * k + 1, b = 12 * k + 1, c = 18 * k + 1;
    if (a * b > MAX64 / c) break;
    if (oracle::is_prime_64(a) && oracle::is_prime_64(b) && oracle::is_prime_64(c)) {
      found.push_back(a * b * c);
    }
  }
  return found;
}

// Returns: 3000 numbers of every size below 2^64 (fewer emulated), seeded.
inline std::vector<std::uint64_t> uniform_sample_64() {
  std::mt19937_64 random(20261217);
  std::vector<std::uint64_t> values;
  for (std::uint64_t i = 0; i < 3000; i += stride()) values.push_back(random() >> (random() % 40));
  return values;
}

}  // namespace lcm::testing
