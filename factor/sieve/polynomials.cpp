// SPDX-License-Identifier: MIT
// The polynomials: Q(x) = ((a x + b)^2 - k N) / a for a family that shares
// a = q_1 ... q_s, primes of the base, and b = +-B_1 +- ... +- B_s with
// b^2 = k N mod a. Each a gives 2^(s-1) polynomials (the last B always
// added); in Gray code order each next one changes one sign, and every
// prime's two roots move by a step computed once for the family.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/check.hpp"
#include "base/u128.hpp"
#include "factor/sieve/parameters.hpp"
#include "factor/sieve/stages.hpp"
#include "modular/modular.hpp"

namespace lcm::sieve {
namespace {

std::uint32_t add_mod(std::uint32_t x, std::uint32_t y, std::uint32_t p) {
  const std::uint32_t sum = x + y;
  return sum >= p ? sum - p : sum;
}

// Returns: -x mod p, for x in [0, p).
std::uint32_t negate_mod(std::uint32_t x, std::uint32_t p) { return x == 0 ? 0 : p - x; }

// Sets the sieve's offsets for prime i: where x + M = a^-1 (+-t - b) mod p.
// Products of two residues of p below 2^16 stay below 2^32, for
// remainder_of.
void set_roots(const FactorBase& base, Family& family, std::size_t i, std::uint32_t a_inverse) {
  const BasePrime& prime = base.primes[i];
  const std::uint32_t p = prime.p;
  const std::uint32_t t = prime.root;
  const std::int64_t b = family.b;
  const auto b_mod = static_cast<std::uint32_t>(
      (b % static_cast<std::int64_t>(p) + static_cast<std::int64_t>(p)) %
      static_cast<std::int64_t>(p));
  const std::uint32_t shift = static_cast<std::uint32_t>(HALF_WIDTH % p);
  const std::uint32_t minus_b = negate_mod(b_mod, p);
  const std::uint32_t plus = add_mod(t, minus_b, p);                 // t - b
  const std::uint32_t minus = add_mod(negate_mod(t, p), minus_b, p);  // -t - b
  family.roots[2 * i] = add_mod(prime.remainder_of(plus * a_inverse), shift, p);
  family.roots[2 * i + 1] = add_mod(prime.remainder_of(minus * a_inverse), shift, p);
}

// Sets the first polynomial (every sign +) and, for each prime, its roots
// and the steps of a sign change.
void first_polynomial(const FactorBase& base, Family& family) {
  const std::size_t s = family.s;
  const std::uint64_t a = family.a.low;
  const std::size_t count = base.primes.size();
  family.roots.resize_for_overwrite(2 * count);
  family.steps.resize_for_overwrite(count * s);
  family.b = 0;
  for (std::size_t l = 0; l < s; ++l) {
    family.signs[l] = 1;
    family.b += static_cast<std::int64_t>(family.b_parts[l]);
  }
  family.polynomial = 0;
  for (std::size_t i = 2; i < count; ++i) {
    const std::uint64_t p = base.primes[i].p;
    if (a % p == 0) {
      family.roots[2 * i] = family.roots[2 * i + 1] = UINT32_MAX;  // not sieved
      continue;
    }
    // In 32 bits, whose divisions are the faster.
    const auto a_inverse = inverse_mod<std::uint32_t>(static_cast<std::uint32_t>(a % p),
                                                      static_cast<std::uint32_t>(p));
    for (std::size_t l = 0; l < s; ++l) {
      const auto part = static_cast<std::uint32_t>(family.b_parts[l] % p);
      const std::uint32_t twice = add_mod(part, part, static_cast<std::uint32_t>(p));
      family.steps[i * s + l] = base.primes[i].remainder_of(twice * a_inverse);
    }
    set_roots(base, family, i, a_inverse);
  }
}

}  // namespace

bool new_family(const FactorBase& base, std::uint64_t& seed, Family& family) {
  const Buffer<BasePrime>& primes = base.primes;
  // sqrt(2) by 181 / 128, near enough for a target.
  const U128 target_a = base.kn.approximate_root() * U128(181) / U128(128 * HALF_WIDTH);
  const double target = log2_of(static_cast<double>(target_a.high) * 18446744073709551616.0 +
                                static_cast<double>(target_a.low));
  // Primes for a from above the base's first third, and from
  // A_PRIMES_FROM on.
  std::size_t low = primes.size() / 3;
  while (low < primes.size() && primes[low].p < A_PRIMES_FROM) ++low;
  const std::size_t high = primes.size() - 1;
  if (high <= low + 2) return false;
  const double mean_log = log2_of(primes[(low + high) / 2].p);
  std::size_t s = static_cast<std::size_t>(target / mean_log + 0.5);
  s = std::clamp<std::size_t>(s, 2, MOST_A_PRIMES);
  const auto next = [&seed]() {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  family.s = s;
  U128 so_far = 1;
  for (std::size_t l = 0; l + 1 < s; ++l) {
    family.a_indices[l] = low + next() % (high - low);
    so_far = so_far * U128(primes[family.a_indices[l]].p);
  }
  // The last prime brings a near the target: one of the four nearest.
  const U128 wanted_wide = target_a / so_far;
  const std::uint64_t wanted = wanted_wide.fits_word() ? wanted_wide.low : UINT64_MAX;
  const auto distance = [wanted](std::uint64_t p) { return p > wanted ? p - wanted : wanted - p; };
  std::size_t last = low;
  for (std::size_t i = low; i <= high; ++i) {
    if (distance(primes[i].p) < distance(primes[last].p)) last = i;
  }
  last = std::clamp<std::size_t>(last + next() % 4, low + 2, high) - 2;
  family.a_indices[s - 1] = last;
  for (std::size_t l = 0; l < s; ++l) {
    for (std::size_t m = 0; m < l; ++m) {
      if (family.a_indices[l] == family.a_indices[m]) return false;
    }
    if (primes[family.a_indices[l]].root == 0) return false;  // a prime of k
  }
  U128 a = 1;
  for (std::size_t l = 0; l < s; ++l) a = a * U128(primes[family.a_indices[l]].p);
  if (!a.fits_word()) return false;
  // A family met before would bring the same relations again, whose
  // dependencies are all trivial.
  for (const std::uint64_t used : family.used_a) {
    if (used == a.low) return false;
  }
  family.used_a.push_back(a.low);
  family.a = a;
  // B_l = (a / q_l) gamma, gamma = root (a / q_l)^-1 mod q_l, the smaller
  // of it and q_l - gamma: then b = sum of +-B_l has b^2 = k N mod a.
  for (std::size_t l = 0; l < s; ++l) {
    const std::uint64_t q = primes[family.a_indices[l]].p;
    const std::uint64_t rest = (a / U128(q)).low;
    std::uint64_t gamma = primes[family.a_indices[l]].root * inverse_mod<std::uint64_t>(rest % q, q) % q;
    if (gamma > q / 2) gamma = q - gamma;
    family.b_parts[l] = rest * gamma;
  }
  first_polynomial(base, family);
  return true;
}

bool next_polynomial(const FactorBase& base, Family& family) {
  const std::size_t s = family.s;
  const std::size_t k = family.polynomial;
  if (k + 1 == std::size_t{1} << (s - 1)) return false;
  // Gray code: flip the sign of B_v, v the lowest set bit of k + 1.
  const std::size_t v = static_cast<std::size_t>(std::countr_zero(k + 1));
  const bool to_minus = family.signs[v] > 0;
  family.signs[v] = -family.signs[v];
  family.b += (to_minus ? -2 : 2) * static_cast<std::int64_t>(family.b_parts[v]);
  const std::size_t count = base.primes.size();
  for (std::size_t i = 2; i < count; ++i) {
    if (family.roots[2 * i] == UINT32_MAX) continue;
    const std::uint32_t p = base.primes[i].p;
    // b down by 2 B_v: the roots a^-1 (+-t - b) up by 2 B_v a^-1.
    const std::uint32_t step = to_minus ? family.steps[i * s + v] : p - family.steps[i * s + v];
    const std::uint32_t step_mod = step == p ? 0 : step;
    family.roots[2 * i] = add_mod(family.roots[2 * i], step_mod, p);
    family.roots[2 * i + 1] = add_mod(family.roots[2 * i + 1], step_mod, p);
  }
  family.polynomial = k + 1;
  return true;
}

}  // namespace lcm::sieve
