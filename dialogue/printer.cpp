// SPDX-License-Identifier: MIT
#include "dialogue/printer.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string_view>

namespace lcm {

namespace {

// Characters enough for any 32-bit value with its sign.
constexpr std::size_t WIDEST_INT32 = 11;

// Writes text at at; returns the end.
char* copy_text(char* at, std::string_view text) {
  return std::copy(text.begin(), text.end(), at);
}

// Writes the decimal form of value at at; returns the end. There is room.
char* copy_number(char* at, std::int32_t value) {
  return std::to_chars(at, at + WIDEST_INT32, value).ptr;
}

}  // namespace

void print_numeric_answer(Writer& out, std::int32_t a, std::int32_t b,
                          std::int32_t n) {
  // The whole line fits in the block nearly always: write it in one go.
  constexpr std::string_view opening = "LCM(";
  constexpr std::size_t longest = opening.size() + 3 * WIDEST_INT32 + 5;  // ",", ")=", "\n\n"
  if (char* at = reserve(out, longest)) {
    at = copy_number(copy_text(at, opening), a);
    *at++ = ',';
    at = copy_number(at, b);
    at = copy_number(copy_text(at, ")="), n);
    commit(out, copy_text(at, "\n\n"));
    return;
  }
  put(out, opening);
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
  std::size_t count = 0;
  while (primes[count] != 0) ++count;
  // Each factor takes at most " x ", a prime, "^" and an exponent.
  const std::size_t longest = count * (4 + 2 * WIDEST_INT32) + 2;
  if (char* at = reserve(out, longest)) {
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) at = copy_text(at, " x ");
      at = copy_number(at, primes[i]);
      if (exponents[i] > 1) {
        *at++ = '^';
        at = copy_number(at, exponents[i]);
      }
    }
    commit(out, copy_text(at, "\n\n"));
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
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
