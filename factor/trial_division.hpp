// SPDX-License-Identifier: MIT
// Trial division, the first stage of every factorisation beyond 31 bits, by
// the odd primes below 8192, on one word or two alike: an odd v is a
// multiple of an odd p exactly when v times p's inverse modulo 2^bits is at
// most (2^bits - 1) / p, and that product is then v / p (no division). On
// one word the primes go TRIAL_GROUP at a time, one branch for the group,
// and below 2^40 in the 32-bit lanes of AVX2 where the processor has them;
// on two words one at a time, until what is left fits a word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "lcm_config.hpp"

#include "arith/arith.hpp"
#include "base/check.hpp"
#include "base/prime_power.hpp"
#include "base/small_primes.hpp"
#include "base/u128.hpp"
#include "base/word_inverse.hpp"

namespace lcm {

// ---------------------------------------------------------------------------
// Tunables, with the measurement behind each. "Here": the micro-benchmarks
// BM_factorize_wide_uniform64, _semiprimes, _primes64 and _uniform40
// (nanoseconds a number, medians of 5) with the value changed, on an Intel
// Xeon (Sapphire Rapids class), the kept value first.
//
// TRIAL_BOUND: one word is divided by the odd primes below it by products
//   before a composite is split; a number split has no factor below it.
//   Here 2048: 5712 / 49330 / 585 / 596; 512: 5519 / 46280 / 560 / 582;
//   1024: 5778 / 47980 / 566 / 583; 4096: 5598 / 47660 / 564 / 563; 8192:
//   5648 / 47780 / 571 / 572: flat within the noise (about 5%), as on the
//   AMD EPYC where it was set.
// LANE_BOUND: below 2^40, in lanes, on to the primes below it (uniform
//   40-bit numbers 2.5% faster than stopping at TRIAL_BOUND, AMD EPYC). Two
//   words are divided by all the primes below it, until what is left fits
//   a word, where the one-word division goes on faster.
// TRIAL_GROUP: primes tested a branch, eight 64-bit products in flight.
//   Here 8: 5735 / 50360 / 670 / 623; 4: 5488 / 52570 / 570 / 597; 16:
//   5523 / 48440 / 602 / 720 (uniform 40-bit numbers, which leave the
//   groups for the lanes early, pay for a longer group).
inline constexpr std::uint64_t TRIAL_BOUND = 2048;
inline constexpr std::uint32_t LANE_BOUND = 8192;
inline constexpr std::size_t TRIAL_GROUP = 8;

// The lanes' own limit: with v = h 2^22 + l (h < 2^18, l < 2^22 for
// v < 2^40), v and the residue h (2^22 mod p) + l leave the same remainder
// modulo p, and the residue stays below 2^31 + 2^22 for p < 2^13, where p
// divides it exactly when its product with p's inverse modulo 2^32 is at
// most (2^32 - 1) / p.
inline constexpr std::uint64_t LANES_BELOW = std::uint64_t{1} << 40;
inline constexpr unsigned LANE_SPLIT = 22;
static_assert(LANE_BOUND <= (1U << 13), "h (2^22 mod p) + l stays below 2^32");

// ---------------------------------------------------------------------------
// The primes, each with its inverse and the largest quotient, for a word of
// either width.

template <typename Word>
struct TrialPrime {
  Word prime;
  Word inverse;
  Word limit;
  [[nodiscard]] LCM_INLINE constexpr bool divides(Word v) const { return v * inverse <= limit; }
};

inline constexpr SmallPrimes<LANE_BOUND> TRIAL_SMALL_PRIMES;

constexpr std::size_t odd_primes_below(std::uint64_t bound) {
  std::size_t count = 0;
  for (std::uint64_t p = 3; p < bound; p += 2) count += TRIAL_SMALL_PRIMES.is_prime(p) ? 1 : 0;
  return count;
}
constexpr std::size_t whole_groups(std::size_t count) {
  return (count + TRIAL_GROUP - 1) / TRIAL_GROUP * TRIAL_GROUP;
}

// Returns: the odd primes below LANE_BOUND in order, then entries that
// divide nothing up to PLACES (inverse 1, limit 0: an odd v times 1 is
// above 0).
template <typename Word, std::size_t PLACES>
constexpr std::array<TrialPrime<Word>, PLACES> trial_primes() {
  std::array<TrialPrime<Word>, PLACES> primes{};
  std::size_t found = 0;
  for (std::uint64_t p = 3; p < LANE_BOUND; p += 2) {
    if (TRIAL_SMALL_PRIMES.is_prime(p)) {
      primes[found++] = {Word(p), word_inverse<Word>(Word(p)),
                         Word(~Word(0)) / Word(p)};
    }
  }
  for (; found < primes.size(); ++found) primes[found] = {Word(1), Word(1), Word(0)};
  return primes;
}

// One word: padded to whole groups, of which the primes below TRIAL_BOUND
// fill the first PRODUCT_PLACES places.
inline constexpr auto TRIAL_PRIMES =
    trial_primes<std::uint64_t, whole_groups(odd_primes_below(LANE_BOUND))>();
inline constexpr std::size_t PRODUCT_PLACES = whole_groups(odd_primes_below(TRIAL_BOUND));
// Two words: every prime below LANE_BOUND, no padding.
inline constexpr auto TRIAL_PRIMES_128 = trial_primes<U128, odd_primes_below(LANE_BOUND)>();

// Returns: the exponent of p in v, dividing it out of v.
template <typename Word>
LCM_INLINE inline std::uint32_t divide_out(Word& v, const TrialPrime<Word>& p) {
  std::uint32_t exponent = 0;
  // Each pass divides v by p > 1 (the padding, p = 1, never passes: an odd
  // v times 1 is above 0).
  while (p.divides(v)) {
    v = v * p.inverse;
    ++exponent;
  }
  return exponent;
}

// Returns: whether one of the TRIAL_GROUP primes from first on divides v.
LCM_INLINE inline bool group_divides(std::uint64_t v, std::size_t first) {
  bool divides = false;
  for (std::size_t i = first; i < first + TRIAL_GROUP; ++i) {
    divides |= TRIAL_PRIMES[i].divides(v);
  }
  return divides;
}

// Returns: whether way has the lanes' instructions (AVX2; AVX-512 has them
// too).
inline bool has_lanes(DivisionWay way) {
#if LCM_HAVE_X86_DISPATCH
  return way == DivisionWay::avx2 || way == DivisionWay::avx512;
#else
  static_cast<void>(way);
  return false;
#endif
}

// Returns: the index of the first trial prime of the first group, from the
// one at index first on, that holds a divisor of v; or, when none does,
// TRIAL_PRIMES.size(). Below 2^40 by the 32-bit lanes of way where it has
// them (AVX2, AVX-512), otherwise, and from 2^40, by 64-bit products.
// Preconditions: v is odd; first is a multiple of TRIAL_GROUP, at most
// TRIAL_PRIMES.size().
std::size_t first_trial_hit(DivisionWay way, std::uint64_t v, std::size_t first);

// Returns: whether n has no prime factor below TRIAL_BOUND (for the checks
// of contracts): by the groups' products, as a division by each prime cost
// the checked builds an eighth of their time.
bool clear_of_trial_primes(std::uint64_t n);

// Divides value by 2 and by the odd primes below LANE_BOUND while it does
// not fit a word, writing each prime that divides with its exponent to out.
// Returns: how many it wrote.
std::size_t divide_out_small_primes(U128& value, std::span<PrimePower, MOST_WIDE_PRIMES> out);

}  // namespace lcm
