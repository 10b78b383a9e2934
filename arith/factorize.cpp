#include <cstdint>

#include "arith/arith.hpp"

namespace lcm {

std::int32_t factorize(const PrimeTable& table, FactorArray primes,
                       FactorArray exponents, std::int32_t value) {
  std::int32_t count = 0;
  std::int32_t slot = 0;
  do {
    const std::int32_t prime = table[slot];
    std::int32_t exponent = 0;
    while (value != 0 && value % prime == 0) {
      value /= prime;
      ++exponent;
    }
    if (exponent > 0) {
      primes[count] = prime;
      exponents[count] = exponent;
      ++count;
    }
    ++slot;
  } while (value != 0 && table[slot] != 0);
  // What is left has no prime factor up to 46337 and is below 46349^2, the
  // square of the next prime, so it is 1 or a prime above INPUT_LIMIT.
  if (table[slot] == 0 && value > 1) {
    primes[count] = value;
    exponents[count] = 1;
    ++count;
  }
  primes[count] = 0;
  exponents[count] = 0;
  return count;
}

}  // namespace lcm
