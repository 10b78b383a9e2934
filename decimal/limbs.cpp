// SPDX-License-Identifier: MIT
// Products of whole numbers in base 10^9: the schoolbook's, and the choice
// between it and the transforms by length.
#include "decimal/limbs.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "base/check.hpp"

namespace lcm {
namespace {

void trim(Limbs& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

// Rows of the schoolbook summed into 64-bit columns before their carries
// are taken: a column below LIMB_BASE takes ROWS_PER_CARRY products below
// (LIMB_BASE - 1)^2 and stays below 2^64 (16 of them: 1.6 * 10^19).
constexpr std::size_t ROWS_PER_CARRY = 16;
static_assert(LIMB_BASE + ROWS_PER_CARRY * (std::uint64_t{LIMB_BASE - 1} * (LIMB_BASE - 1)) <
              UINT64_MAX - UINT64_MAX / LIMB_BASE);

Limbs schoolbook(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  // Every limb by every limb into columns, a division a column only every
  // ROWS_PER_CARRY rows: the products' loop is then free of divisions.
  Buffer<std::uint64_t> columns;
  columns.resize(a.size() + b.size(), 0);
  for (std::size_t first = 0; first < a.size(); first += ROWS_PER_CARRY) {
    const std::size_t last = std::min(a.size(), first + ROWS_PER_CARRY);
    for (std::size_t i = first; i < last; ++i) {
      const std::uint64_t row = a[i];
      std::uint64_t* column = columns.data() + i;
      for (std::size_t j = 0; j < b.size(); ++j) column[j] += row * b[j];
    }
    // Invariant: columns from first on are below LIMB_BASE again, the carry
    // out of the last touched one added to the one after it.
    std::uint64_t carry = 0;
    for (std::size_t k = first; k < last + b.size(); ++k) {
      const std::uint64_t t = columns[k] + carry;
      columns[k] = t % LIMB_BASE;
      carry = t / LIMB_BASE;
    }
    LCM_EXPECT(last + b.size() == columns.size() ? carry == 0 : true,
               "a product fits the sum of its operands' lengths");
    if (last + b.size() < columns.size()) columns[last + b.size()] += carry;
  }
  Limbs result;
  result.resize_for_overwrite(columns.size());
  for (std::size_t k = 0; k < columns.size(); ++k) {
    result[k] = static_cast<std::uint32_t>(columns[k]);
  }
  trim(result);
  return result;
}

// Drops leading zero limbs, so that the methods see true lengths.
std::span<const std::uint32_t> trimmed(std::span<const std::uint32_t> a) {
  while (!a.empty() && a.back() == 0) a = a.first(a.size() - 1);
  return a;
}

}  // namespace

void multiply_by_word(Limbs& number, U128 factor) {
  // factor = f4 10^36 + ... + f1 10^9 + f0 (below 2^128 < 10^39, so at most
  // five limbs): limb i of the product is the carry plus limb i - k times
  // fk for each k, five products below 10^18 and a carry below 2^63 /
  // 10^9: the sum fits a word.
  constexpr std::size_t PARTS = 5;
  std::uint64_t parts[PARTS] = {};
  std::size_t used = 0;
  for (; factor != U128(0); ++used) {
    const Division<std::uint64_t> step = divide(factor, LIMB_BASE);
    parts[used] = step.remainder;
    factor = step.quotient;
  }
  const std::size_t length = number.size();
  number.resize(length + used, 0);
  std::uint64_t below[PARTS] = {};  // below[k]: limb i - k as it was, k >= 1
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < number.size(); ++i) {
    below[0] = number[i];
    std::uint64_t t = carry;
    for (std::size_t k = 0; k < used; ++k) t += below[k] * parts[k];
    number[i] = static_cast<std::uint32_t>(t % LIMB_BASE);
    carry = t / LIMB_BASE;
    for (std::size_t k = PARTS - 1; k > 0; --k) below[k] = below[k - 1];
  }
  LCM_EXPECT(carry == 0, "a product below 10^(9 parts) times its number");
  trim(number);
}

Buffer<char> digits_of(std::span<const std::uint32_t> number) {
  number = trimmed(number);
  if (number.empty()) return Buffer<char>();
  // The top limb without leading zeros, every other as nine digits.
  Buffer<char> digits;
  std::array<char, 16> top;
  const char* const top_end = std::to_chars(top.begin(), top.end(), number.back()).ptr;
  const auto top_length = static_cast<std::size_t>(top_end - top.data());
  digits.resize_for_overwrite(top_length + 9 * (number.size() - 1));
  char* at = std::copy(static_cast<const char*>(top.data()), top_end, digits.data());
  for (std::size_t i = number.size() - 1; i-- > 0; at += 9) {
    std::uint32_t limb = number[i];
    for (int k = 8; k >= 0; --k, limb /= 10) at[k] = static_cast<char>('0' + limb % 10);
  }
  return digits;
}

std::size_t transform_from(TransformWay way) {
  return way == TransformWay::avx2 ? TRANSFORM_FROM_AVX2 : TRANSFORM_FROM_PORTABLE;
}

Limbs multiply(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
               TransformTables& tables, Multiplication method) {
  a = trimmed(a);
  b = trimmed(b);
  if (a.size() < b.size()) std::swap(a, b);
  if (b.empty()) return Limbs();
  if (method == Multiplication::automatic) {
    prepare_transforms(tables, 1);
    method = b.size() < transform_from(tables.way) ? Multiplication::schoolbook
                                                   : Multiplication::transform;
  }
  return method == Multiplication::schoolbook ? schoolbook(a, b) : transform_product(a, b, tables);
}

}  // namespace lcm
