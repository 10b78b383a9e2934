// SPDX-License-Identifier: MIT
// The sieve proper: for each prime of the base from SIEVE_FROM on, its
// rounded logarithm added at every x of [-M, M) where it divides the
// polynomial's value (its two roots, then every p on); the x whose sums
// reach the threshold are the candidates, most of which split.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "factor/sieve/parameters.hpp"
#include "factor/sieve/stages.hpp"

namespace lcm::sieve {

void sieve_polynomial(const FactorBase& base, const Family& family, Buffer<std::uint8_t>& interval,
                      Buffer<std::int32_t>& candidates) {
  interval.resize_for_overwrite(WIDTH);
  std::fill(interval.begin(), interval.end(), std::uint8_t{0});
  const std::size_t count = base.primes.size();
  std::uint8_t* const sieve = interval.data();
  for (std::size_t i = 2; i < count; ++i) {
    const std::uint32_t p = base.primes[i].p;
    if (p < SIEVE_FROM || family.roots[2 * i] == UINT32_MAX) continue;
    const std::uint8_t log = base.primes[i].log;
    for (std::size_t x = family.roots[2 * i]; x < WIDTH; x += p) sieve[x] += log;
    if (family.roots[2 * i + 1] != family.roots[2 * i]) {
      for (std::size_t x = family.roots[2 * i + 1]; x < WIDTH; x += p) sieve[x] += log;
    }
  }
  // A byte at a time: few reach the threshold.
  candidates.clear();
  const std::uint8_t threshold = base.threshold;
  for (std::size_t x = 0; x < WIDTH; ++x) {
    if (sieve[x] >= threshold) candidates.push_back(static_cast<std::int32_t>(static_cast<std::int64_t>(x) - HALF_WIDTH));
  }
}

}  // namespace lcm::sieve
