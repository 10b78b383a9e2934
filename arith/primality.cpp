// SPDX-License-Identifier: MIT
#include "arith/primality.hpp"

#include <array>
#include <bit>
#include <cstdint>

namespace lcm {
namespace {

// Arithmetic modulo an odd n < 2^31 in Montgomery form, R = 2^32: x stands
// for x * R mod n, and products need no division.
struct Montgomery {
  std::uint32_t n;
  std::uint32_t minus_inverse;  // -n^-1 mod 2^32
  std::uint32_t one;            // R mod n
  std::uint32_t r_squared;      // R^2 mod n

  explicit Montgomery(std::uint32_t modulus)
      : n(modulus), minus_inverse(-word_inverse(modulus)) {
    one = static_cast<std::uint32_t>((std::uint64_t{1} << 32) % n);
    r_squared = static_cast<std::uint32_t>(std::uint64_t{one} * one % n);
  }

  // Returns: t / R mod n, for t < n * R. With n < 2^31, t + m * n < 2^64.
  std::uint32_t reduce(std::uint64_t t) const {
    const std::uint32_t m = static_cast<std::uint32_t>(t) * minus_inverse;
    const auto r = static_cast<std::uint32_t>((t + std::uint64_t{m} * n) >> 32);
    return r >= n ? r - n : r;
  }

  std::uint32_t multiply(std::uint32_t a, std::uint32_t b) const {
    return reduce(std::uint64_t{a} * b);
  }

  std::uint32_t to_form(std::uint32_t a) const { return multiply(a, r_squared); }

  // Returns: 2a mod n, for a < n.
  std::uint32_t twice(std::uint32_t a) const {
    const std::uint32_t sum = a + a;  // below 2^32, as n < 2^31
    return sum >= n ? sum - n : sum;
  }
};

}  // namespace

bool is_prime_odd(std::uint32_t n) {
  const Montgomery form(n);
  const std::uint32_t minus_one = n - form.one;
  const int twos = std::countr_zero(n - 1);
  const std::uint32_t odd_part = (n - 1) >> twos;

  // The three powers 2^d, 7^d and 61^d are independent chains of dependent
  // multiplications; computed side by side, the processor overlaps them, so a
  // prime costs little more than one base. The exponent's bits are random, so
  // rather than branch on each, every two bits square twice and multiply by a
  // power of the base picked from a small table (by 1 for the bits 00); base 2
  // doubles instead, selected without a branch.
  const auto window_powers = [&form](std::uint32_t base) {
    const std::uint32_t b = form.to_form(base);
    const std::uint32_t square = form.multiply(b, b);
    return std::array<std::uint32_t, 4>{form.one, b, square, form.multiply(square, b)};
  };
  const std::array<std::uint32_t, 4> powers_of_seven = window_powers(7);
  const std::array<std::uint32_t, 4> powers_of_sixty_one = window_powers(61);
  std::array<std::uint32_t, 3> x = {form.one, form.one, form.one};
  // Start at an even bit position, so that the windows cover bit 0 last.
  for (int bit = (31 - std::countl_zero(odd_part)) & ~1; bit >= 0; bit -= 2) {
    const std::uint32_t window = (odd_part >> bit) & 3U;
    for (int half = 1; half >= 0; --half) {
      x[0] = form.multiply(x[0], x[0]);
      const std::uint32_t doubled = form.twice(x[0]);
      x[0] = ((window >> half) & 1U) != 0 ? doubled : x[0];
    }
    x[1] = form.multiply(x[1], x[1]);
    x[2] = form.multiply(x[2], x[2]);
    x[1] = form.multiply(x[1], x[1]);
    x[2] = form.multiply(x[2], x[2]);
    x[1] = form.multiply(x[1], powers_of_seven[window]);
    x[2] = form.multiply(x[2], powers_of_sixty_one[window]);
  }
  // Each base must show 1 at once, or -1 within the next twos - 1 squarings.
  for (std::uint32_t power : x) {
    bool witness = power != form.one && power != minus_one;
    for (int i = 1; i < twos && witness; ++i) {
      power = form.multiply(power, power);
      witness = power != minus_one;
    }
    if (witness) return false;
  }
  return true;
}

}  // namespace lcm
