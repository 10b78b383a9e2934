#include "arith/primality.hpp"

#include <bit>
#include <cstdint>
#include <initializer_list>

namespace lcm {
namespace {

// Arithmetic modulo an odd n < 2^31 in Montgomery form, R = 2^32: x stands
// for x * R mod n, and products need no division.
struct Montgomery {
  std::uint32_t n;
  std::uint32_t minus_inverse;  // -n^-1 mod 2^32
  std::uint32_t one;            // R mod n
  std::uint32_t r_squared;      // R^2 mod n

  explicit Montgomery(std::uint32_t modulus) : n(modulus) {
    // Newton's iteration doubles the correct low bits of the inverse each
    // step; an odd n is its own inverse modulo 8 (3 bits): 3, 6, 12, 24, 48.
    std::uint32_t inverse = n;
    for (int i = 0; i < 4; ++i) inverse *= 2 - n * inverse;
    minus_inverse = -inverse;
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

  std::uint32_t power(std::uint32_t base, std::uint32_t exponent) const {
    std::uint32_t result = one;
    for (int bit = 31 - std::countl_zero(exponent); bit >= 0; --bit) {
      result = multiply(result, result);
      if ((exponent >> bit) & 1U) result = multiply(result, base);
    }
    return result;
  }
};

}  // namespace

bool is_prime_odd(std::uint32_t n) {
  const Montgomery form(n);
  const std::uint32_t minus_one = n - form.one;
  const int twos = std::countr_zero(n - 1);
  const std::uint32_t odd_part = (n - 1) >> twos;
  for (const std::uint32_t base : {2U, 7U, 61U}) {
    std::uint32_t x = form.power(form.to_form(base), odd_part);
    if (x == form.one || x == minus_one) continue;
    bool witness = true;
    for (int i = 1; i < twos && witness; ++i) {
      x = form.multiply(x, x);
      witness = x != minus_one;
    }
    if (witness) return false;
  }
  return true;
}

}  // namespace lcm
