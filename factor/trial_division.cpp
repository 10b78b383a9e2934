// SPDX-License-Identifier: MIT
#include "factor/trial_division.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "lcm_config.hpp"

#include "arith/arith.hpp"
#include "arith/ways/avx2.hpp"
#include "base/prime_power.hpp"
#include "base/u128.hpp"
#include "base/word_inverse.hpp"

namespace lcm {
namespace {

struct LaneTrial {
  std::array<std::uint32_t, TRIAL_PRIMES.size()> shift;    // 2^22 mod p
  std::array<std::uint32_t, TRIAL_PRIMES.size()> inverse;  // p^-1 mod 2^32
  std::array<std::uint32_t, TRIAL_PRIMES.size()> limit;    // (2^32 - 1) / p
};
[[maybe_unused]] constexpr LaneTrial LANE_TRIAL = [] {
  LaneTrial lanes{};
  for (std::size_t i = 0; i < TRIAL_PRIMES.size(); ++i) {
    const std::uint64_t p = TRIAL_PRIMES[i].prime;
    // The padding (p = 1) leaves the residue l, odd for odd v: above 0.
    lanes.shift[i] = p == 1 ? 0 : static_cast<std::uint32_t>((std::uint64_t{1} << LANE_SPLIT) % p);
    lanes.inverse[i] = p == 1 ? 1 : word_inverse<std::uint32_t>(static_cast<std::uint32_t>(p));
    lanes.limit[i] = p == 1 ? 0 : static_cast<std::uint32_t>(0xFFFFFFFFU / p);
  }
  return lanes;
}();

}  // namespace

std::size_t first_trial_hit([[maybe_unused]] DivisionWay way, std::uint64_t v, std::size_t first) {
#if LCM_HAVE_X86_DISPATCH
  if (has_lanes(way) && v < LANES_BELOW) {
    return avx2_first_lane_hit(LANE_TRIAL.shift.data(), LANE_TRIAL.inverse.data(),
                               LANE_TRIAL.limit.data(), first, TRIAL_PRIMES.size(),
                               static_cast<std::uint32_t>(v >> LANE_SPLIT),
                               static_cast<std::uint32_t>(v & ((1U << LANE_SPLIT) - 1)));
  }
#endif
  for (std::size_t group = first; group < TRIAL_PRIMES.size(); group += TRIAL_GROUP) {
    if (group_divides(v, group)) return group;
  }
  return TRIAL_PRIMES.size();
}

bool clear_of_trial_primes(std::uint64_t n) {
  if (n % 2 == 0) return false;
  // The last group holds primes above the bound too, which may divide n.
  constexpr std::size_t BELOW = odd_primes_below(TRIAL_BOUND);
  std::size_t i = 0;
  for (; i + TRIAL_GROUP <= BELOW; i += TRIAL_GROUP) {
    if (group_divides(n, i)) return false;
  }
  for (; i < BELOW; ++i) {
    if (TRIAL_PRIMES[i].divides(n)) return false;
  }
  return true;
}

std::size_t divide_out_small_primes(U128& value, std::span<PrimePower, MOST_WIDE_PRIMES> out) {
  std::size_t count = 0;
  if (value == U128(0)) return 0;
  if (const int twos = value.countr_zero(); twos > 0) {
    out[count++] = {2, static_cast<std::uint32_t>(twos)};
    value >>= twos;
  }
  // Until what is left fits a word, after which the caller's one-word
  // division is faster; each prime at most once, so this ends. Fewer than
  // MOST_WIDE_PRIMES distinct primes divide a number below 2^128.
  for (const TrialPrime<U128>& p : TRIAL_PRIMES_128) {
    if (value.fits_word()) break;
    if (const std::uint32_t exponent = divide_out(value, p); exponent > 0) {
      out[count++] = {p.prime, exponent};
    }
  }
  return count;
}

}  // namespace lcm
