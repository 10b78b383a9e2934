// Independent checks on factorisations, shared by the tests and the fuzzers.
#pragma once

#include <cstdint>
#include <string>

#include "arith/arith.hpp"

namespace lcm::oracle {

// Returns: whether n is prime, by plain trial division in 64 bits.
inline bool is_prime(std::int64_t n) {
  if (n < 2) return false;
  for (std::int64_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

// Returns: an empty string when primes/exponents form a well-formed list of
// count entries (distinct ascending primes, exponents >= 1, both ended by 0)
// that multiplies out to expected in 64 bits; otherwise what is wrong.
inline std::string check_factorization(ConstFactorArray primes,
                                       ConstFactorArray exponents,
                                       std::int32_t count,
                                       std::int64_t expected) {
  if (count < 0 || count >= TABLE_SLOTS) return "count out of range";
  if (primes[count] != 0 || exponents[count] != 0) return "not ended by 0";
  std::int64_t product = 1;
  for (std::int32_t i = 0; i < count; ++i) {
    if (i > 0 && primes[i] <= primes[i - 1]) return "primes not ascending";
    if (!is_prime(primes[i])) return std::to_string(primes[i]) + " not prime";
    if (exponents[i] < 1) return "exponent below 1";
    for (std::int32_t e = 0; e < exponents[i]; ++e) {
      product *= primes[i];
      if (product > expected) return "product exceeds the expected value";
    }
  }
  if (product != expected) {
    return "multiplies out to " + std::to_string(product) + ", not " +
           std::to_string(expected);
  }
  return {};
}

// Returns: the number of entries before the terminating 0 of primes.
inline std::int32_t length_of(ConstFactorArray primes) {
  std::int32_t count = 0;
  while (count < TABLE_SLOTS && primes[count] != 0) ++count;
  return count;
}

}  // namespace lcm::oracle
