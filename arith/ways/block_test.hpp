// SPDX-License-Identifier: MIT
// What every way of trial division provides: a test of a block of table
// primes at once, and the figures that tell the walk when a primality test
// may end it. The walk itself (arith/factorize.cpp) is shared by all ways.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "arith/arith.hpp"

namespace lcm {

// A way of testing blocks is a type with
//   WAY                the DivisionWay it is;
//   STEP               the blocks it tests at a time (a divisor of
//                      DIVISOR_BLOCKS);
//   FIRST_PROOF_BLOCK  the blocks run through before a primality test may cut
//                      the walk short (most numbers are done by then, far
//                      cheaper than a test);
//   PROOF_COST         about as many blocks as a test costs: it is only tried
//                      when at least that many would remain;
//   runs_here()        whether this processor runs it;
//   hits(divisors, first, left)
//                      for odd left, a mask of at least STEP * DIVISOR_BLOCK
//                      bits with bit i set when the prime in slot first + i
//                      divides left, and possibly set for some slots whose
//                      prime does not (candidates that the walk rules out); 0
//                      when none of the STEP blocks from slot first on holds
//                      a divisor.
// Each way's two figures were tuned on numbers spread uniformly over the
// 31-bit range, the SSE2 and AVX ways' on primes near 2^31 too; timings are
// flat around them.
template <typename Blocks>
concept BlockTest =
    requires(const DivisorTable& divisors, std::int32_t first, std::uint32_t left) {
      { Blocks::hits(divisors, first, left) } -> std::unsigned_integral;
      { Blocks::runs_here() } -> std::same_as<bool>;
    } &&
    std::same_as<decltype(Blocks::WAY), const DivisionWay> &&
    Blocks::STEP >= 1 && DIVISOR_BLOCKS % Blocks::STEP == 0 &&
    std::numeric_limits<decltype(Blocks::hits(std::declval<const DivisorTable&>(), 0,
                                              0U))>::digits >= Blocks::STEP * DIVISOR_BLOCK &&
    Blocks::FIRST_PROOF_BLOCK >= 0 && Blocks::PROOF_COST >= 1;

// Returns: whether the prime in slot divides left, one prime at a time.
// Preconditions: left is odd.
inline bool slot_divides(const DivisorTable& divisors, std::size_t slot, std::uint32_t left) {
  return left * divisors.inverse[slot] <= divisors.limit[slot];
}

// Every processor runs the portable ways and the baseline instruction set.
inline bool any_processor() { return true; }

}  // namespace lcm
