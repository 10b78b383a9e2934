// SPDX-License-Identifier: MIT
#include <cstdint>

#include "arith/arith.hpp"

namespace lcm {

void build_prime_table(PrimeTable& table) {
  table[0] = 2;
  table[1] = 3;
  std::int32_t count = 2;
  std::int32_t candidate = 3;
  std::int32_t root = 2;
  std::int32_t next_square = 9;
  for (;;) {
    candidate += 2;
    // Candidates grow by 2 and successive squares from 9 on lie at least 7
    // apart, so one step of root per crossing keeps root = isqrt(candidate).
    if (candidate >= next_square) {
      ++root;
      next_square = (root + 1) * (root + 1);
    }
    // The table holds every prime below candidate, among them one above root
    // (Bertrand), so this walk stops inside the filled slots. Slot 0 (the
    // prime 2) is skipped: every candidate is odd.
    bool composite = false;
    for (std::int32_t i = 1; table[i] <= root; ++i) {
      if (candidate % table[i] == 0) {
        composite = true;
        break;
      }
    }
    if (composite) {
      continue;
    }
    table[count] = candidate;
    ++count;
    if (count == TABLE_SLOTS) {
      break;
    }
  }
  // The last slot received the 4793rd prime, 46349; the table ends with 0.
  table[TABLE_SLOTS - 1] = 0;
}

}  // namespace lcm
