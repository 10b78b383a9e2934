// SPDX-License-Identifier: MIT
#include "support/oracle.hpp"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <numeric>
#include <string>

namespace lcm::oracle {
namespace {

constexpr std::int64_t SIEVE_TOP = std::int64_t{1} << 16;  // its square is 2^32

// composite[k] for every k below SIEVE_TOP, 0 and 1 included.
const std::bitset<SIEVE_TOP>& composite() {
  static const std::bitset<SIEVE_TOP> sieve = [] {
    std::bitset<SIEVE_TOP> marks;
    marks[0] = marks[1] = true;
    for (std::int64_t p = 2; p * p < SIEVE_TOP; ++p) {
      if (marks[p]) continue;
      for (std::int64_t multiple = p * p; multiple < SIEVE_TOP; multiple += p) {
        marks[multiple] = true;
      }
    }
    return marks;
  }();
  return sieve;
}

}  // namespace

bool is_prime(std::int64_t n) {
  if (n < SIEVE_TOP) return n >= 0 && !composite()[n];
  for (std::int64_t d = 2; d * d <= n; ++d) {
    if (!composite()[d] && n % d == 0) return false;
  }
  return true;
}

bool guard_refuses(std::int64_t a, std::int64_t b) {
  if (a % b == 0 || b % a == 0) return false;
  const std::int64_t smaller = std::min(a, b);
  const std::int64_t larger = std::max(a, b);
  return smaller >= 46340 || larger / std::gcd(a, b) >= 46340;
}

std::string check_factorization(ConstFactorArray primes, ConstFactorArray exponents,
                                std::int32_t count, std::int64_t expected) {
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

std::int32_t length_of(ConstFactorArray primes) {
  std::int32_t count = 0;
  while (count < TABLE_SLOTS && primes[count] != 0) ++count;
  return count;
}

}  // namespace lcm::oracle
