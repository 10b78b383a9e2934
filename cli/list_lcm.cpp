// SPDX-License-Identifier: MIT
#include "cli/list_lcm.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include "base/buffer.hpp"
#include "base/prime_power.hpp"
#include "factor/prime_powers.hpp"

namespace lcm {

void reduce_to_lcm(Buffer<PrimePower>& powers) {
  powers.resize(gather_primes(std::span<PrimePower>(powers), [](std::uint32_t a, std::uint32_t b) {
    return std::max(a, b);
  }));
}

NumberWay number_way(std::span<const U128> numbers) {
  (void)numbers;
  return NumberWay::by_gcds;
}

}  // namespace lcm
