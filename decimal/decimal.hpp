// SPDX-License-Identifier: MIT
// The exact decimal form of a product of prime powers of any size, for
// --number and --explain: numbers kept in base 10^9 from the start, so that
// writing them needs no conversion between bases, multiplied up a balanced
// tree, each product by the method its length calls for (limbs.hpp).
#pragma once

#include <span>

#include "base/buffer.hpp"
#include "base/prime_power.hpp"

namespace lcm {

// Returns: the decimal digits of the product of factors ("1" for none), in
// time about n log^2 n in the number n of digits.
// Preconditions: each exponent is from 1 to 127, as a list's are (a prime's
// power divides one of its numbers, each below 2^128). The product has at
// most LONGEST_TRANSFORM limbs (limbs.hpp: 2^20, 9.4 million digits; a
// list of the command line's, at most 100000 numbers below 2^128, has at
// most 3.9 million); a longer one ends the process with a message, never
// with wrong digits.
Buffer<char> decimal_of_product(std::span<const PrimePower> factors);

}  // namespace lcm
