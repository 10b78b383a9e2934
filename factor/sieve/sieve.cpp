// SPDX-License-Identifier: MIT
// The sieve proper: for each prime of the base from SIEVE_FROM on, its
// rounded logarithm added at every x of [-M, M) where it divides the
// polynomial's value (its two roots, then every p on); the x whose sums
// reach the threshold are the candidates, most of which split. Both roots
// of a prime are stepped in one loop, and the candidates found eight bytes
// at a time (BM_sieve_semiprimes, Intel Xeon, Sapphire Rapids class: 1.11
// / 2.78 / 7.56 / 23.0 ms a root at a time and a byte at a time, 1.05 /
// 2.42 / 6.07 / 19.9 so).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/check.hpp"
#include "factor/sieve/parameters.hpp"
#include "factor/sieve/stages.hpp"

namespace lcm::sieve {

void sieve_polynomial(const FactorBase& base, const Family& family, Buffer<std::uint8_t>& interval,
                      Buffer<std::int32_t>& candidates) {
  // Every byte starts at 128 - threshold, so that a value's logarithms
  // reach the threshold exactly when its top bit is set: then eight bytes
  // are tested at once. The sums stay below 256: the threshold is at most
  // the typical value's logarithm, and a value's primes sum to its own.
  const std::uint8_t threshold = base.threshold;
  LCM_EXPECT(threshold >= 1 && threshold <= 128, "a threshold within a byte's top half");
  interval.resize_for_overwrite(WIDTH);
  std::fill(interval.begin(), interval.end(), static_cast<std::uint8_t>(128 - threshold));
  const std::size_t count = base.primes.size();
  std::uint8_t* const sieve = interval.data();
  for (std::size_t i = 2; i < count; ++i) {
    const std::uint32_t p = base.primes[i].p;
    if (p < SIEVE_FROM || family.roots[2 * i] == UINT32_MAX) continue;
    const std::uint8_t log = base.primes[i].log;
    std::size_t low = family.roots[2 * i];
    std::size_t high = family.roots[2 * i + 1];
    if (low == high) {
      for (std::size_t x = low; x < WIDTH; x += p) sieve[x] += log;
      continue;
    }
    if (low > high) std::swap(low, high);
    // Both roots a step: high stays p - (high - low) ahead of the next low.
    for (; high < WIDTH; low += p, high += p) {
      sieve[low] += log;
      sieve[high] += log;
    }
    if (low < WIDTH) sieve[low] += log;
  }
  candidates.clear();
  static_assert(WIDTH % 8 == 0, "the interval in whole words");
  for (std::size_t x = 0; x < WIDTH; x += 8) {
    std::uint64_t word;
    std::memcpy(&word, sieve + x, sizeof word);
    if ((word & 0x8080808080808080U) == 0) continue;
    for (std::size_t j = x; j < x + 8; ++j) {
      if ((sieve[j] & 0x80U) != 0) {
        candidates.push_back(static_cast<std::int32_t>(static_cast<std::int64_t>(j) - HALF_WIDTH));
      }
    }
  }
}

}  // namespace lcm::sieve
