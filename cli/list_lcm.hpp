// SPDX-License-Identifier: MIT
// The LCM of a list, from its numbers' factorisations: every prime once,
// with its largest exponent.
#pragma once

#include <span>

#include "base/buffer.hpp"
#include "base/prime_power.hpp"
#include "base/u128.hpp"

namespace lcm {

// Replaces powers, the prime powers of any number of factorisations in any
// order, by the factorisation of their LCM: each prime once, ascending, with
// its largest exponent. Sorts once, so that a list of n numbers costs
// n log n, not the n^2 of merging one factorisation at a time.
void reduce_to_lcm(Buffer<PrimePower>& powers);

// The two ways to the LCM as a number: by gcds of the numbers, without
// factoring (decimal_of_lcm), or by their factorisations' prime powers
// multiplied out (decimal_of_product).
enum class NumberWay { by_gcds, by_factors };

// Returns: the way expected to take less time on numbers.
NumberWay number_way(std::span<const U128> numbers);

}  // namespace lcm
