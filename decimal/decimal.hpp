// SPDX-License-Identifier: MIT
// The exact decimal form of an LCM of any size: from its prime powers (for
// --explain, and for lists whose numbers factor cheaply), or from the
// list's numbers by gcds alone (for the number, without factoring). Both
// keep numbers in base 10^9 from the start, so that writing them needs no
// conversion between bases, each product by the method its length calls
// for (limbs.hpp).
#pragma once

#include <cstddef>
#include <span>

#include "base/buffer.hpp"
#include "base/prime_power.hpp"
#include "base/u128.hpp"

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

// Where the LCM by gcds says how far it is: at(context, k) before the k-th
// number of the list, k from 1 to the list's length, never falling.
struct NumberWatch {
  void (*at)(void* context, std::size_t index) = nullptr;
  void* context = nullptr;
};

// Returns: the decimal digits of the LCM of numbers ("1" for none), from
// gcds and exact divisions, without factoring: in time about n^2 b / 60
// Montgomery products for n numbers of b bits (the LCM grows one number at
// a time, and each number reduces it), and microseconds for a pair.
// Preconditions: every number is from 1 to 2^128 - 1; their bits sum to at
// most 29 LONGEST_TRANSFORM (a list of the command line's, at most 100000
// numbers below 2^128, has at most 12.8 million bits).
Buffer<char> decimal_of_lcm(std::span<const U128> numbers, NumberWatch watch = {});

// Returns: as decimal_of_lcm, the LCM of the product of powers and of
// numbers: of a list of which powers is the LCM of the numbers already
// factorised (each pass over the LCM so far then reads that product too).
// Preconditions: as for decimal_of_product and for decimal_of_lcm, the
// bits of the product of powers counted with the numbers'.
Buffer<char> decimal_of_lcm(std::span<const PrimePower> powers, std::span<const U128> numbers,
                            NumberWatch watch = {});

}  // namespace lcm
