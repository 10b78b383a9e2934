// SPDX-License-Identifier: MIT
// The plain way: portable C++, one prime at a time; every build has it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arith/arith.hpp"
#include "arith/ways/block_test.hpp"

namespace lcm {

// One prime at a time: each costs a multiplication and a comparison. Eight
// at a time are asked only whether any divides, without a branch, which
// compilers may vectorise on their own. Every build has it.
struct PlainBlocks {
  static constexpr DivisionWay WAY = DivisionWay::plain;
  static bool runs_here() { return any_processor(); }
  static constexpr std::int32_t STEP = 1;
  static constexpr std::int32_t FIRST_PROOF_BLOCK = 2;
  static constexpr std::int32_t PROOF_COST = 12;

  static std::uint32_t hits(const DivisorTable& divisors, std::int32_t first,
                            std::uint32_t left) {
    const auto divides = [&](std::int32_t slot) {
      return slot_divides(divisors, static_cast<std::size_t>(slot), left);
    };
    // Whether a prime of eight divides is cheaper to find than which: the
    // mask is put together only for the rare eight with a hit.
    constexpr std::int32_t EIGHT = 8;
    std::uint32_t hits = 0;
    for (std::int32_t part = first; part < first + DIVISOR_BLOCK; part += EIGHT) {
      bool any = false;
      for (std::int32_t slot = part; slot < part + EIGHT; ++slot) any |= divides(slot);
      if (any) {
        for (std::int32_t slot = part; slot < part + EIGHT; ++slot) {
          hits |= static_cast<std::uint32_t>(divides(slot)) << (slot - first);
        }
      }
    }
    return hits;
  }
};

static_assert(BlockTest<PlainBlocks>);

}  // namespace lcm
