// SPDX-License-Identifier: MIT
// Relations: each candidate's value split over the factor base, by
// dividing only by the primes whose roots the candidate sits on; kept when
// what is left is 1 (a full relation) or one prime below the large bound (a
// partial one), and two partials with the same large prime paired into one
// usable relation, their large prime squared.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/buffer.hpp"
#include "base/u128.hpp"
#include "factor/sieve/parameters.hpp"
#include "factor/sieve/stages.hpp"

namespace lcm::sieve {
namespace {

// Signed values of Q(x) and a x + b, in two's complement on 128 bits: every
// true value of the sieve's arithmetic lies within +-2^126.
bool negative(U128 x) { return (x.high >> 63) != 0; }
U128 magnitude(U128 x) { return negative(x) ? U128(0) - x : x; }
U128 signed_of(std::int64_t x) {
  return x < 0 ? U128(0) - U128(static_cast<std::uint64_t>(-x)) : U128(static_cast<std::uint64_t>(x));
}

void grow_large_primes(Relations& relations);

// Returns: the relation with this large prime seen before, or SIZE_MAX,
// recording relation as its first when there was none.
std::size_t pair_large_prime(Relations& relations, std::uint32_t prime, std::size_t relation) {
  if (2 * (relations.large_used + 1) > relations.large_keys.size()) grow_large_primes(relations);
  Buffer<std::uint32_t>& keys = relations.large_keys;
  std::size_t slot = (prime * 0x9E3779B1U) & (keys.size() - 1);
  // Ends: the table is never more than half full.
  while (keys[slot] != 0 && keys[slot] != prime) slot = (slot + 1) & (keys.size() - 1);
  if (keys[slot] == prime) return relations.large_values[slot];
  keys[slot] = prime;
  relations.large_values[slot] = static_cast<std::uint32_t>(relation);
  ++relations.large_used;
  return SIZE_MAX;
}

void grow_large_primes(Relations& relations) {
  Buffer<std::uint32_t> old_keys;
  Buffer<std::uint32_t> old_values;
  old_keys.swap(relations.large_keys);
  old_values.swap(relations.large_values);
  relations.large_keys.resize(std::max<std::size_t>(1024, 2 * old_keys.size()), 0);
  relations.large_values.resize(relations.large_keys.size(), 0);
  relations.large_used = 0;
  for (std::size_t i = 0; i < old_keys.size(); ++i) {
    if (old_keys[i] != 0) pair_large_prime(relations, old_keys[i], old_values[i]);
  }
}

void add_relation(Relations& relations, U128 x_value, std::uint32_t large) {
  const std::size_t index = relations.size();
  relations.x.push_back(x_value);
  relations.large.push_back(large);
  relations.first.push_back(static_cast<std::uint32_t>(relations.indices.size()));
  relations.indices.append(relations.scratch);
  if (large == 1) {
    relations.full.push_back(static_cast<std::uint32_t>(index));
    return;
  }
  const std::size_t partner = pair_large_prime(relations, large, index);
  if (partner != SIZE_MAX) {
    relations.pairs.push_back(static_cast<std::uint32_t>(partner));
    relations.pairs.push_back(static_cast<std::uint32_t>(index));
  }
}

// Splits Q(x) over the factor base, keeping a relation when it splits
// with one large prime at most.
void check_candidate(const FactorBase& base, const Family& family, std::int64_t x,
                     Relations& relations) {
  // Q(x) = a x^2 + 2 b x + c, c = (b^2 - k N) / a, each term within
  // +-2^100 for the sizes sieved (a below 2^64, |x| below 2^15, |b| below
  // s a).
  const U128 a = family.a;
  const std::int64_t b = family.b;
  const U128 xs = signed_of(x);
  const U128 bs = signed_of(b);
  const U128 b_squared = multiply_words(static_cast<std::uint64_t>(b < 0 ? -b : b),
                                        static_cast<std::uint64_t>(b < 0 ? -b : b));
  // k N - b^2 is a positive multiple of a (b^2 = k N mod a, b^2 < k N).
  const U128 c = U128(0) - base.kn.less_divided(b_squared, a.low);
  const U128 q = a * xs * xs + U128(2) * bs * xs + c;
  if (q == U128(0)) return;  // (a x + b)^2 = k N: excluded by the multiplier's choice
  U128 left = magnitude(q);
  Buffer<std::uint16_t>& factors = relations.scratch;
  factors.clear();
  if (negative(q)) factors.push_back(0);
  // a's primes divide a Q(x) once more.
  for (std::size_t l = 0; l < family.s; ++l) {
    factors.push_back(static_cast<std::uint16_t>(family.a_indices[l]));
  }
  while ((left.low & 1U) == 0) {
    left >>= 1;
    factors.push_back(1);
  }
  const std::size_t count = base.primes.size();
  const auto position = static_cast<std::uint32_t>(x + HALF_WIDTH);
  for (std::size_t i = 2; i < count; ++i) {
    const std::uint32_t p = base.primes[i].p;
    // Only where x sits on one of the prime's roots (or p divides a or
    // k, which the roots do not say): then divide as often as it goes.
    const std::uint32_t at = base.primes[i].remainder_of(position);
    const bool root = family.roots[2 * i] == UINT32_MAX || base.primes[i].root == 0 ||
                      at == family.roots[2 * i] || at == family.roots[2 * i + 1];
    if (!root) continue;
    for (;;) {
      const Division<std::uint64_t> step = divide(left, p);
      if (step.remainder != 0) break;
      left = step.quotient;
      factors.push_back(static_cast<std::uint16_t>(i));
    }
  }
  if (!left.fits_word() || left.low > base.large_bound) return;
  // Below the square of the largest prime, what is left is 1 or prime.
  const U128 ax_b = a * xs + bs;
  const U128 n = base.n;
  const U128 x_value = negative(ax_b) ? (n - magnitude(ax_b) % n) % n : ax_b % n;
  add_relation(relations, x_value, static_cast<std::uint32_t>(left.low));
}

}  // namespace

void merge_relations(Relations& into, const Relations& from) {
  for (std::size_t r = 0; r < from.size(); ++r) {
    into.scratch.clear();
    into.scratch.append(from.factors_of(r));
    add_relation(into, from.x[r], from.large[r]);
  }
}

void collect_relations(const FactorBase& base, const Family& family,
                       std::span<const std::int32_t> candidates, Relations& relations) {
  for (const std::int32_t x : candidates) check_candidate(base, family, x, relations);
}

}  // namespace lcm::sieve
