// SPDX-License-Identifier: MIT
// The LCM of a list, from its numbers' factorisations: every prime once,
// with its largest exponent.
#pragma once

#include "base/buffer.hpp"
#include "base/prime_power.hpp"

namespace lcm {

// Replaces powers, the prime powers of any number of factorisations in any
// order, by the factorisation of their LCM: each prime once, ascending, with
// its largest exponent. Sorts once, so that a list of n numbers costs
// n log n, not the n^2 of merging one factorisation at a time.
void reduce_to_lcm(Buffer<PrimePower>& powers);

}  // namespace lcm
