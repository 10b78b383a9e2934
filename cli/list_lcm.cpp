// SPDX-License-Identifier: MIT
#include "cli/list_lcm.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/buffer.hpp"
#include "base/prime_power.hpp"
#include "factor/prime_powers.hpp"

namespace lcm {

// Merges equal primes in place, keeping the larger exponent, and estimates a gcd pass's cost from
// bit widths alone.
void reduce_to_lcm(Buffer<PrimePower>& powers) {
  powers.resize(gather_primes(std::span<PrimePower>(powers), [](std::uint32_t a, std::uint32_t b) {
    return std::max(a, b);
  }));
}

double gcd_pass_ns(std::span<const U128> numbers) {
  double bits = 0;
  for (const U128 number : numbers) bits += number.bit_width();
  // Ten 60-bit numbers: 600 bits, half is 300, 5 groups, 9.5 ns.
  return bits / 2 / 60 * GCD_NS_PER_GROUP;
}

}  // namespace lcm
