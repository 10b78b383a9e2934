// SPDX-License-Identifier: MIT
#include <array>
#include <cstddef>
#include <cstdint>

#include "arith/arith.hpp"
#include "base/check.hpp"
#include "arith/primality.hpp"
#include "base/small_primes.hpp"

namespace lcm {

void build_prime_table(PrimeTable& table) {
  // By a sieve of the odd numbers up to INPUT_LIMIT: 36 us (AMD EPYC), where dividing
  // each candidate by the primes up to its root took 560, half of the
  // program's start.
  const SmallPrimes<INPUT_LIMIT + 1> small;
  table[0] = 2;
  std::size_t count = 1;
  for (std::int32_t n = 3; n <= INPUT_LIMIT; n += 2) {
    if (small.is_prime(static_cast<std::uint64_t>(n))) table[count++] = n;
  }
  // count is TABLE_SLOTS - 1 here: the primes up to INPUT_LIMIT fill every
  // slot but the last, which ends the table.
  LCM_EXPECT(count == TABLE_SLOTS - 1, "4792 primes up to INPUT_LIMIT");
  table[TABLE_SLOTS - 1] = 0;
}

}  // namespace lcm
