// SPDX-License-Identifier: MIT
// Proofs that numbers above 2^64 are prime, by n - 1: Pocklington's theorem
// and Brillhart, Lehmer and Selfridge's (as in Crandall and Pomerance,
// "Prime Numbers: A Computational Perspective", theorems 4.1.3 to 4.1.5).
//
// n - 1 = F R with F's prime factorisation known, each prime q of F to its
// full power in n - 1. When for each q some base a has a^(n-1) = 1 and
// gcd(a^((n-1)/q) - 1, n) = 1 (mod n), every prime factor of n is 1 mod F;
// so n is prime when F^2 >= n, and, when F^3 >= n, exactly when c1^2 - 4 c2
// is not a square, n = c2 F^2 + c1 F + 1 being n in base F.
//
// This holds the theorems and their checks; finding the primes of n - 1 is
// factorisation's (factor/factor.hpp, prove_prime_128), which proves each
// of them in turn: below 2^64 by Baillie-PSW (proven there), above by links
// of their own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/buffer.hpp"
#include "base/prime_power.hpp"
#include "base/u128.hpp"

namespace lcm {

// A prime q of F, its exponent in n - 1, and its base a.
struct Witness {
  U128 prime;
  std::uint32_t exponent;
  std::uint32_t base;
};

// One link: n, proven prime by the witnesses from first on, count of them.
struct ProofLink {
  U128 n;
  std::uint32_t first;
  std::uint32_t count;
};

// Links in order: every witness prime above 2^64 is the n of an earlier
// link.
struct Certificate {
  Buffer<ProofLink> links;
  Buffer<Witness> witnesses;
};

// The known part F of n - 1: the primes found so far, each to its full
// power in n - 1.
class KnownPart {
 public:
  // Preconditions: n is odd and above 2^64.
  explicit KnownPart(U128 n);

  // Adds q, with its full power in n - 1, to F. A prime added before
  // changes nothing.
  // Preconditions: q is a proven prime that divides n - 1.
  void add(U128 q);

  // Returns: whether F^3 >= n, enough for a proof.
  [[nodiscard]] bool enough() const;

  [[nodiscard]] U128 n() const { return n_; }
  [[nodiscard]] U128 f() const { return f_; }
  [[nodiscard]] std::size_t count() const { return count_; }
  [[nodiscard]] const Witness& part(std::size_t i) const { return parts_[i]; }

 private:
  U128 n_;
  U128 rest_;  // n - 1 over F
  U128 f_ = 1;
  // At most 27 distinct primes divide a number below 2^128.
  std::array<Witness, MOST_WIDE_PRIMES> parts_{};
  std::size_t count_ = 0;
};

// What a proof found: n prime, or composite and how it showed.
enum class ProofVerdict {
  prime,                // proven; its link is the certificate's last
  fails_fermat,         // a base a has a^(n-1) != 1
  shares_a_factor,      // gcd(a^((n-1)/q) - 1, n) is a proper factor
  no_base,              // no base below 2^14 serves a prime of F, and n is
                        // no Baillie-PSW probable prime
  square_discriminant,  // F^2 < n and c1^2 - 4 c2 is a square
};

// Returns: whether the known part proves n prime, and if not, why not.
// When n is proven and certificate is given, n's link is appended to it.
// Ends the process with a message when no base below 2^14 serves a prime
// of F although n passes Baillie-PSW: for a prime n impossible if the
// generalised Riemann hypothesis holds, and such an n is not answered
// rather than guessed at.
// Preconditions: known.enough(); every witness prime above 2^64 is the n
// of an earlier link of certificate, when one is kept.
ProofVerdict prove_by_n_minus_one(const KnownPart& known, Certificate* certificate);

}  // namespace lcm
