// SPDX-License-Identifier: MIT
#include "dialogue/printer.hpp"

namespace lcm {

void print_numeric_answer(Writer& out, std::int32_t a, std::int32_t b,
                          std::int32_t n) {
  put(out, "LCM(");
  put_number(out, a);
  put(out, ",");
  put_number(out, b);
  put(out, ")=");
  put_number(out, n);
  put(out, "\n\n");
}

void print_factorization(Writer& out, ConstFactorArray primes,
                         ConstFactorArray exponents) {
  if (primes[0] == 0) {
    put(out, "No number\n");
    return;
  }
  for (std::size_t i = 0; primes[i] != 0; ++i) {
    if (i > 0) {
      put(out, " x ");
    }
    put_number(out, primes[i]);
    if (exponents[i] > 1) {
      put(out, "^");
      put_number(out, exponents[i]);
    }
  }
  put(out, "\n\n");
}

}  // namespace lcm
