// SPDX-License-Identifier: MIT
// The one source of small primes: Eratosthenes' sieve over the odd numbers,
// run by the compiler for the tables it builds (trial division's, the
// curves' bounds, the certificates' bases) and at start for the prime table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lcm {

// The primes below BOUND.
template <std::size_t BOUND>
class SmallPrimes {
 public:
  constexpr SmallPrimes() {
    composite_[0] = true;  // 1
    // Multiples below p^2 have a smaller prime factor and are crossed off
    // already; odd multiples only, 2p apart.
    for (std::size_t p = 3; p * p < BOUND; p += 2) {
      if (composite_[p / 2]) continue;
      for (std::size_t multiple = p * p; multiple < BOUND; multiple += 2 * p) {
        composite_[multiple / 2] = true;
      }
    }
  }

  // Returns: whether n is prime.
  // Preconditions: n < BOUND.
  [[nodiscard]] constexpr bool is_prime(std::uint64_t n) const {
    return n == 2 || (n % 2 == 1 && !composite_[n / 2]);
  }

 private:
  std::array<bool, (BOUND + 1) / 2> composite_{};  // entry i: 2i + 1
};

}  // namespace lcm
