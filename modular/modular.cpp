// SPDX-License-Identifier: MIT
#include "modular/modular.hpp"

#include <cstdint>

#include "base/check.hpp"

namespace lcm {

std::uint64_t sqrt_mod(std::uint64_t a, std::uint64_t p) {
  LCM_EXPECT(p % 2 == 1 && p < (std::uint64_t{1} << 32) && a % p != 0 &&
                 power_mod(a, (p - 1) / 2, p) == 1,
             "sqrt_mod: a nonzero square modulo an odd prime below 2^32");
  a %= p;
  if (p % 4 == 3) return power_mod(a, (p + 1) / 4, p);
  std::uint64_t q = p - 1;
  int s = 0;
  for (; q % 2 == 0; q /= 2) ++s;
  // Half the numbers below p are non-residues: the search ends within a few.
  std::uint64_t z = 2;
  while (power_mod(z, (p - 1) / 2, p) != p - 1) ++z;
  std::uint64_t c = power_mod(z, q, p);
  std::uint64_t r = power_mod(a, (q + 1) / 2, p);
  std::uint64_t t = power_mod(a, q, p);
  int m = s;
  // Invariant: r^2 = a t and t has order 2^i for some i < m; each pass
  // lowers that order, so the loop ends within s passes.
  while (t != 1) {
    int i = 0;
    for (std::uint64_t t2 = t; t2 != 1; t2 = t2 * t2 % p) ++i;
    LCM_EXPECT(i < m, "a square's order falls");
    std::uint64_t b = c;
    for (int j = 0; j < m - i - 1; ++j) b = b * b % p;
    m = i;
    c = b * b % p;
    t = t * c % p;
    r = r * b % p;
  }
  return r;
}

}  // namespace lcm
