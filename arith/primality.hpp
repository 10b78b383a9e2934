// SPDX-License-Identifier: MIT
// Primality below 2^31: the deterministic test that stops trial division
// once what is left of a number is prime.
#pragma once

#include <cstdint>

namespace lcm {

// Returns: whether n is prime (a strong probable-prime test to base 2, and a
// lookup among the 1736 composites below 2^31 that pass it).
// Preconditions: n is odd and 2 < n < 2^31.
bool is_prime_odd(std::uint32_t n);

}  // namespace lcm
