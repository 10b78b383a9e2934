// Deterministic primality test for 32-bit values, used to stop trial division
// as soon as what is left of a number is prime.
#pragma once

#include <cstdint>

namespace lcm {

// Returns: whether n is prime (a strong probable-prime test to the bases 2, 7
// and 61, which no composite below 4759123141 passes).
// Preconditions: n is odd and 61 < n < 2^31.
bool is_prime_odd(std::uint32_t n);

}  // namespace lcm
