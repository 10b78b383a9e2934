// SPDX-License-Identifier: MIT
// The self-initialising quadratic sieve's stages and what they hand one
// another, a file each (Contini's method, after Pomerance and Silverman):
//
//   multiplier.cpp      k, so that k N has many small primes as residues
//   factor_base.cpp     the primes p with k N a square modulo p, the roots
//   polynomials.cpp     families Q(x) = ((a x + b)^2 - k N) / a sharing a,
//                       b stepped in Gray code order, the roots following
//   sieve.cpp           the logarithms of the primes added over [-M, M),
//                       the values that reach the threshold kept
//   relations.cpp       each kept value split over the base, with one large
//                       prime at most; partials paired by their large prime
//   linear_algebra.cpp  Gaussian elimination over GF(2): sets of relations
//                       whose values multiply to a square
//   square_root.cpp     X^2 = Y^2 mod N from such a set, gcd(X - Y, N)
//   driver.cpp          the rounds, and siqs_factor
//
// Tunables are in parameters.hpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/buffer.hpp"
#include "base/u128.hpp"
#include "factor/sieve/parameters.hpp"

namespace lcm::sieve {

// Returns: log2 x, to about 2^-30, without the C library (whose mathematics
// library the program would otherwise load for every run): x brought into
// [1, 2) by powers of 2, then each fractional bit from a squaring.
constexpr double log2_of(double x) {
  double whole = 0;
  for (; x >= 2; x /= 2) ++whole;
  for (; x < 1; x *= 2) --whole;
  double fraction = 0;
  double bit = 0.5;
  for (int i = 0; i < 30; ++i, bit /= 2) {
    x *= x;
    if (x >= 2) {
      x /= 2;
      fraction += bit;
    }
  }
  return whole + fraction;
}
static_assert(log2_of(8) == 3 && log2_of(2) > 0.999 && log2_of(3) > 1.584 && log2_of(3) < 1.585);

// Returns: n mod p, for p below 2^32.
inline std::uint64_t mod_small(U128 n, std::uint64_t p) { return divide(n, p).remainder; }

// k N, up to 73 (2^128 - 1): above 2^128 for most products of two 64-bit
// primes, so that it takes a third word.
struct KN {
  U128 n;
  std::uint32_t k = 1;
  U256 value{};  // k N

  KN() = default;
  KN(U128 number, std::uint32_t multiplier)
      : n(number), k(multiplier), value(multiply_full(number, U128(multiplier))) {}
  // Returns: k N mod p, for p below 2^32.
  [[nodiscard]] std::uint64_t mod(std::uint64_t p) const {
    return mod_small(n, p) * (k % p) % p;
  }
  [[nodiscard]] int bit_width() const {
    return value.high != U128(0) ? 128 + value.high.bit_width() : value.low.bit_width();
  }
  // Returns: whether k N is a square: for k squarefree, exactly when k
  // divides N and N / k is a square.
  [[nodiscard]] bool is_square() const {
    if (n % U128(k) != U128(0)) return false;
    const U128 m = n / U128(k);
    const U128 root = square_root(m);
    return root * root == m;
  }
  // Returns: about sqrt(k N): floor(sqrt N) times sqrt(k) to 16 bits.
  [[nodiscard]] U128 approximate_root() const {
    const U128 root_k = square_root(U128(k) << 32);  // sqrt(k) 2^16
    return square_root(n) * root_k >> 16;
  }
  // Returns: (k N - square) / divisor.
  // Preconditions: square <= k N; divisor divides k N - square, is not 0
  // and leaves a quotient below 2^128.
  [[nodiscard]] U128 less_divided(U128 square, std::uint64_t divisor) const;
};

// ---------------------------------------------------------------------------
// multiplier.cpp

// Fills ranked with the multipliers among MULTIPLIERS for which k N is not
// a square, best first by Knuth and Schroeppel's measure of how many small
// primes' logarithms k N's values would collect.
// Returns: how many there are (at least one: not every k N is a square).
std::size_t rank_multipliers(U128 n, std::span<std::uint32_t, std::size(MULTIPLIERS)> ranked);

// Returns: the best multiplier, the first that rank_multipliers gives.
std::uint32_t choose_multiplier(U128 n);

// ---------------------------------------------------------------------------
// factor_base.cpp

struct BasePrime {
  std::uint32_t p;
  std::uint32_t root;  // a square root of k N modulo p (0 for a prime of k)
  std::uint8_t log;    // log2 p, rounded
  std::uint64_t magic = 0;  // floor((2^64 - 1) / p) + 1, for remainder_of

  // Returns: x mod p without a division (Lemire, Kaser and Kurz's method,
  // exact for x and p below 2^32): the fraction x / p to 64 bits, times p.
  [[nodiscard]] std::uint32_t remainder_of(std::uint32_t x) const {
    return static_cast<std::uint32_t>(multiply_words(magic * x, p).high);
  }
};

// Returns: a base prime p with its root and logarithm, and its magic.
inline BasePrime base_prime(std::uint32_t p, std::uint32_t root, std::uint8_t log) {
  return {p, root, log, p > 1 ? UINT64_MAX / p + 1 : 0};
}

// The factor base of one round: index 0 stands for -1, index 1 for 2.
struct FactorBase {
  U128 n;
  KN kn;
  Buffer<BasePrime> primes;
  std::uint64_t large_bound = 0;  // a value left below it is 1 or prime
  std::uint8_t threshold = 0;     // the logarithms' sum a kept value reaches
};

// Fills base for n and multiplier k, with SIZE_ROWS' count of primes times
// scale (a round after a fruitless one takes a larger base).
// Returns: 0; or a factor of n, a candidate prime of the base that divides
// it (base is then unfinished).
// Preconditions: n is odd; k N is not a square; scale is from 1 to 4.
U128 build_factor_base(U128 n, std::uint32_t k, FactorBase& base, double scale = 1);

// ---------------------------------------------------------------------------
// polynomials.cpp

// A family of polynomials: a, the product of s primes of the base, and the
// B_l from which b = +-B_1 +- ... +- B_s; for each prime of the base the
// sieve's two offsets for the polynomial of the moment, and the steps by
// which a change of B_l's sign moves them.
struct Family {
  U128 a = 0;
  std::size_t s = 0;
  std::array<std::size_t, MOST_A_PRIMES> a_indices{};
  std::array<std::uint64_t, MOST_A_PRIMES> b_parts{};
  std::array<int, MOST_A_PRIMES> signs{};
  std::int64_t b = 0;
  std::size_t polynomial = 0;  // of 2^(s - 1), in Gray code order
  Buffer<std::uint32_t> roots;  // 2 a prime; UINT32_MAX: not sieved
  Buffer<std::uint32_t> steps;  // s a prime
  Buffer<std::uint64_t> used_a;  // the a of every family drawn this round
};

// Draws a new a near sqrt(2 k N) / M, the product of s primes of the base,
// its B_l and the first polynomial's roots, from seed (advanced).
// Returns: false when this draw cannot serve (a prime repeated or of k, or
// an a drawn before).
bool new_family(const FactorBase& base, std::uint64_t& seed, Family& family);

// Moves family to its next polynomial: one change of sign, every root
// moved by one step.
// Returns: false when the family has no polynomial left.
bool next_polynomial(const FactorBase& base, Family& family);

// ---------------------------------------------------------------------------
// sieve.cpp

// Sieves the family's polynomial of the moment over [-M, M) into interval.
// Returns: in candidates, the x whose values the logarithms of the base
// primes dividing them bring to base.threshold.
void sieve_polynomial(const FactorBase& base, const Family& family, Buffer<std::uint8_t>& interval,
                      Buffer<std::int32_t>& candidates);

// ---------------------------------------------------------------------------
// relations.cpp

// Relations: (a x + b)^2 = a Q(x) mod N, a Q(x) split over the factor base
// (indices into it, with multiplicity; index 0 stands for -1) times one
// large prime (1 for none); usable ones, each full one and each pair of
// partials sharing their large prime, counted.
struct Relations {
  Buffer<U128> x;                 // a x + b, reduced modulo N
  Buffer<std::uint32_t> large;    // the large prime, or 1
  Buffer<std::uint32_t> first;    // where each relation's indices start
  Buffer<std::uint16_t> indices;  // every relation's, one after another
  Buffer<std::uint32_t> full;     // the relations without a large prime
  Buffer<std::uint32_t> pairs;    // partials, two by two, sharing theirs
  // The large primes met, by open addressing over a power-of-2 table:
  // the prime (0: empty), and the relation that brought it first.
  Buffer<std::uint32_t> large_keys;
  Buffer<std::uint32_t> large_values;
  std::size_t large_used = 0;
  Buffer<std::uint16_t> scratch;  // the indices of the candidate at hand

  [[nodiscard]] std::size_t size() const { return x.size(); }
  [[nodiscard]] std::size_t usable() const { return full.size() + pairs.size() / 2; }
  [[nodiscard]] std::span<const std::uint16_t> factors_of(std::size_t r) const {
    const std::size_t end = r + 1 < first.size() ? first[r + 1] : indices.size();
    return {indices.data() + first[r], end - first[r]};
  }
};

// Returns: whether relations are still too few for the elimination.
inline bool relations_needed(const FactorBase& base, const Relations& relations) {
  return relations.usable() < base.primes.size() + EXTRA_RELATIONS;
}

// Adds every relation of from to into, pairing partials anew: how the
// relations of families sieved apart are gathered in one set.
void merge_relations(Relations& into, const Relations& from);

// Splits the value at each candidate x of the family's polynomial of the
// moment over the base, keeping a relation where it splits with one large
// prime at most.
void collect_relations(const FactorBase& base, const Family& family,
                       std::span<const std::int32_t> candidates, Relations& relations);

// ---------------------------------------------------------------------------
// linear_algebra.cpp

// The usable relations as rows over GF(2) (a column a base index), each
// with the history of which usable relations it sums; after elimination,
// the rows from first_dependency on are 0 in every column: dependencies.
struct Matrix {
  Buffer<std::uint64_t> bits;
  std::size_t rows = 0;
  std::size_t column_words = 0;
  std::size_t width = 0;  // words a row: columns, then history
  std::size_t first_dependency = 0;
  [[nodiscard]] const std::uint64_t* history(std::size_t row) const {
    return bits.data() + row * width + column_words;
  }
};

// Fills matrix from the usable relations and eliminates.
void eliminate(const FactorBase& base, const Relations& relations, Matrix& matrix);

// ---------------------------------------------------------------------------
// square_root.cpp

// Returns: gcd(X - Y, N) for the dependency whose history is given, when
// it is a proper factor, else 0.
U128 factor_from_dependency(const FactorBase& base, const Relations& relations,
                            const std::uint64_t* history, std::size_t rows);

}  // namespace lcm::sieve
