// SPDX-License-Identifier: MIT
// The LCM of a list as a number, without factoring: L = lcm(a1, ..., ai)
// grows one number at a time, times a / gcd(a, L mod a). L is kept in base
// 10^9, so that its digits need no conversion, and reduced modulo each new
// number a segment of 18-digit groups at a time (WideResidue,
// NarrowResidue).
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <optional>
#include <span>
#include <utility>

#include "base/buffer.hpp"
#include "base/check.hpp"
#include "base/prime_power.hpp"
#include "base/u128.hpp"
#include "base/word_inverse.hpp"
#include "decimal/decimal.hpp"
#include "decimal/limbs.hpp"
#include "modular/montgomery.hpp"

namespace lcm {
namespace {

// Tunables, measured on an Intel Xeon (Sapphire Rapids class) with
// bench/micro's BM_decimal_of_lcm on 100, 1,000 and 10,000 uniform 128-bit
// numbers, medians of 3:
//
// RESIDUES_AT_ONCE numbers have their residues of L taken in one pass over
// it, which then comes from memory once for all of them: 1: 148 us /
// 4.44 ms / 261 ms; 4: 144 / 4.23 / 209; 8: 141 / 4.05 / 221 (209 in a
// second run); 16: 144 / 3.83 / 217.
constexpr std::size_t RESIDUES_AT_ONCE = 8;
// The factors of L found since it was last multiplied out are kept as a
// product of their own, which each number reads as well, until it reaches
// 1 / FOLD_SHARE of L's length: then one product of L (by the transforms,
// once both are long) where each factor would take a pass over L. 2:
// 134 us / 4.30 ms / 264 ms; 4: 130 / 3.92 / 225; 8: 130 / 3.86 / 210;
// 16: 144 / 4.58 / 216; 32: 131 / 4.87 / 216.
constexpr std::size_t FOLD_SHARE = 8;

// Two limbs make a group of 18 digits, below 2^60; L is read SEGMENT
// groups at a time, each segment's value modulo n as the sum of its groups
// times the powers of 10^18 modulo n, and the segments by Horner's rule:
// two products of words a group, and a reduction a segment, where Horner's
// rule a group would take a modular product (eight) a group.
constexpr std::uint64_t GROUP_BASE = std::uint64_t{LIMB_BASE} * LIMB_BASE;
constexpr std::size_t SEGMENT = 16;
// A segment's sum of groups times words stays below 2^128: (10^18 - 1)
// SEGMENT < 2^64.
static_assert(static_cast<double>(GROUP_BASE) * SEGMENT < 18446744073709551616.0);

// Returns: high:low / 2^128 mod n, Montgomery's reduction of a number of
// three words a word at a time, with k = -n^-1 mod 2^64.
// Preconditions: n is odd and at least 2^64; high:low is below 2^64 n.
U128 reduce_three(U128 low, std::uint64_t high, U128 n, std::uint64_t k) {
  // The number in words w[0..3]; each step adds m n, which clears the
  // lowest word, and drops it. Bounds: below 2^64 n at first, below
  // 2^65 n < 2^193 after the first addition (four words), below 2n after
  // the first drop, below (2^64 + 2) n < 2^193 after the second addition,
  // and below n + 2n / 2^64 < 2^129 after the second drop.
  std::uint64_t w[4] = {low.low, low.high, high, 0};
  for (int round = 0; round < 2; ++round) {
    const std::uint64_t m = w[0] * k;
    const U128 below = multiply_words(m, n.low);
    const U128 above = multiply_words(m, n.high);
    // Column 0 sums to 0 mod 2^64: it carries exactly when w[0] is not 0.
    const U128 carry(w[0] != 0 ? 1U : 0U);
    const U128 column1 = U128(w[1]) + U128(below.high) + U128(above.low) + carry;
    const U128 column2 = U128(w[2]) + U128(above.high) + U128(column1.high);
    w[0] = column1.low;
    w[1] = column2.low;
    w[2] = w[3] + column2.high;
    w[3] = 0;
  }
  // w[2] is the 129th bit: subtract n where the value reaches it.
  const U128 value(w[1], w[0]);
  return (w[2] != 0 || value >= n) ? value - n : value;
}

// The residue of a number read a segment at a time, modulo an odd modulus
// from 2^64 to 2^128 - 1.
class WideResidue {
 public:
  // Preconditions: modulus is odd and at least 2^64.
  explicit WideResidue(U128 modulus)
      : field_(modulus), k_(std::uint64_t{0} - word_inverse<U128>(modulus).low) {
    LCM_EXPECT(!modulus.fits_word(), "a wide modulus");
    // power_[j] = 10^18j R mod n, R = 2^128: from 10^18 2^64 reduced (it
    // fits two words), doubled 64 times.
    Residue128 step{U128(GROUP_BASE, 0) % modulus};
    for (int i = 0; i < 64; ++i) step = field_.add(step, step);
    Residue128 power = field_.one();
    for (std::size_t j = 0; j < SEGMENT; ++j, power = field_.mul(power, step)) power_[j] = power.v;
    shift_ = power;
  }
  // The number so far times 10^(18 groups), plus groups (least significant
  // first).
  // Preconditions: at most SEGMENT groups, each below 10^18.
  void segment(std::span<const std::uint64_t> groups) {
    // sum of g_j (power_j's low word + its high word 2^64), below
    // 10^18 SEGMENT n < 2^64 n: two sums of products of words, each below
    // 2^128 (the static_assert on SEGMENT).
    U128 low_sum(0);
    U128 high_sum(0);
    for (std::size_t j = 0; j < groups.size(); ++j) {
      low_sum += multiply_words(groups[j], power_[j].low);
      high_sum += multiply_words(groups[j], power_[j].high);
    }
    const U128 middle = U128(low_sum.high) + U128(high_sum.low);
    const U128 low(middle.low, low_sum.low);
    const std::uint64_t high = high_sum.high + middle.high;
    const Residue128 value{reduce_three(low, high, field_.modulus(), k_)};
    residue_ = field_.add(field_.mul(residue_, shift_), value);
  }
  // Multiplies the number by factor: the residue by factor / R.
  void times(U128 factor) {
    residue_ = field_.mul(residue_, Residue128{factor % field_.modulus()});
  }
  // Keeps the number read so far aside and starts another; then
  // multiplies the two (their residues' product by 1 / R).
  void set_aside() {
    aside_ = residue_;
    residue_ = {};
  }
  void times_aside() { residue_ = field_.mul(residue_, aside_); }
  [[nodiscard]] U128 gcd() const { return gcd128(residue_.v, field_.modulus()); }

 private:
  Montgomery<U128> field_;
  std::uint64_t k_;  // -n^-1 mod 2^64
  std::array<U128, SEGMENT> power_{};
  Residue128 shift_{};  // 10^(18 SEGMENT) R mod n
  Residue128 residue_{};
  Residue128 aside_{};
};

// As WideResidue for an odd modulus from 3 to 2^64 - 1, with R = 2^64.
class NarrowResidue {
 public:
  // Preconditions: modulus is odd and from 3 to 2^64 - 1.
  explicit NarrowResidue(std::uint64_t modulus)
      : field_(modulus), k_(std::uint64_t{0} - word_inverse<std::uint64_t>(modulus)) {
    const Residue step{divide(U128(GROUP_BASE % modulus, 0), modulus).remainder};
    Residue power = field_.one();
    for (std::size_t j = 0; j < SEGMENT; ++j, power = field_.mul(power, step)) power_[j] = power.v;
    shift_ = power;
  }
  void segment(std::span<const std::uint64_t> groups) {
    // Below 10^18 SEGMENT n < 2^64 n = n R, which one step of Montgomery's
    // reduction takes.
    U128 sum(0);
    for (std::size_t j = 0; j < groups.size(); ++j) sum += multiply_words(groups[j], power_[j]);
    const std::uint64_t n = field_.modulus();
    const U128 added = multiply_words(sum.low * k_, n);
    const U128 total = sum + added;
    const bool carry = total < added;  // the 129th bit
    const std::uint64_t value = total.high;
    const Residue reduced{(carry || value >= n) ? value - n : value};
    residue_ = field_.add(field_.mul(residue_, shift_), reduced);
  }
  void times(U128 factor) {
    residue_ = field_.mul(residue_, Residue{divide(factor, field_.modulus()).remainder});
  }
  void set_aside() {
    aside_ = residue_;
    residue_ = {};
  }
  void times_aside() { residue_ = field_.mul(residue_, aside_); }
  [[nodiscard]] U128 gcd() const { return U128(std::gcd(residue_.v, field_.modulus())); }

 private:
  Montgomery<std::uint64_t> field_;
  std::uint64_t k_;  // -n^-1 mod 2^64
  std::array<std::uint64_t, SEGMENT> power_{};
  Residue shift_{};  // 10^(18 SEGMENT) R mod n
  Residue residue_{};
  Residue aside_{};
};

// The residues of one block of numbers, taken in one pass over L.
class ResidueBlock {
 public:
  // Preconditions: at most RESIDUES_AT_ONCE moduli, each odd and above 1.
  explicit ResidueBlock(std::span<const U128> moduli) {
    LCM_EXPECT(moduli.size() <= RESIDUES_AT_ONCE, "a block within its room");
    for (std::size_t i = 0; i < moduli.size(); ++i) {
      const U128 m = moduli[i];
      LCM_EXPECT((m.low & 1) == 1 && m > U128(1), "odd moduli above 1");
      if (m.fits_word()) {
        where_[i] = {false, narrow_count_};
        narrow_[narrow_count_++].emplace(m.low);
      } else {
        where_[i] = {true, wide_count_};
        wide_[wide_count_++].emplace(m);
      }
    }
  }

  // Reads the product of the numbers whose groups (least significant
  // first) these are: the residue of each, then their product.
  void read(std::span<const std::uint64_t> first, std::span<const std::uint64_t> second) {
    read(first);
    for (std::size_t k = 0; k < wide_count_; ++k) wide_[k]->set_aside();
    for (std::size_t k = 0; k < narrow_count_; ++k) narrow_[k]->set_aside();
    read(second);
    for (std::size_t k = 0; k < wide_count_; ++k) wide_[k]->times_aside();
    for (std::size_t k = 0; k < narrow_count_; ++k) narrow_[k]->times_aside();
  }

  void times(std::size_t k, U128 factor) {
    if (where_[k].wide) {
      wide_[where_[k].index]->times(factor);
    } else {
      narrow_[where_[k].index]->times(factor);
    }
  }
  [[nodiscard]] U128 gcd(std::size_t k) const {
    return where_[k].wide ? wide_[where_[k].index]->gcd() : narrow_[where_[k].index]->gcd();
  }

 private:
  void read(std::span<const std::uint64_t> groups) {
    std::size_t end = groups.size();
    // Invariant: groups from end on have been read, the top segment first.
    while (end > 0) {
      const std::size_t start = end - 1 - (end - 1) % SEGMENT;
      const std::span<const std::uint64_t> segment = groups.subspan(start, end - start);
      for (std::size_t k = 0; k < wide_count_; ++k) wide_[k]->segment(segment);
      for (std::size_t k = 0; k < narrow_count_; ++k) narrow_[k]->segment(segment);
      end = start;
    }
  }
  struct Where {
    bool wide = false;
    std::size_t index = 0;
  };
  // Filled from the front: wide_count_ and narrow_count_ of them.
  std::array<std::optional<WideResidue>, RESIDUES_AT_ONCE> wide_{};
  std::array<std::optional<NarrowResidue>, RESIDUES_AT_ONCE> narrow_{};
  std::array<Where, RESIDUES_AT_ONCE> where_{};
  std::size_t wide_count_ = 0;
  std::size_t narrow_count_ = 0;
};

// Returns: the value of number, of at most four limbs (below 10^36 < 2^128).
U128 value_of(std::span<const std::uint32_t> number) {
  LCM_EXPECT(number.size() <= 4, "at most four limbs");
  U128 value(0);
  for (std::size_t i = number.size(); i-- > 0;) value = value * U128(LIMB_BASE) + U128(number[i]);
  return value;
}

// Fills groups with number's groups of two limbs, least significant first.
void group(std::span<const std::uint32_t> number, Buffer<std::uint64_t>& groups) {
  groups.resize_for_overwrite((number.size() + 1) / 2);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const std::uint64_t high = 2 * i + 1 < number.size() ? number[2 * i + 1] : 0;
    groups[i] = high * LIMB_BASE + number[2 * i];
  }
}

// Multiplies number by held, and leaves held 1.
// Preconditions: held is not empty.
void fold(Limbs& number, Limbs& held, TransformTables& tables) {
  LCM_EXPECT(!held.empty(), "a held product of one limb or more");
  if (held.size() <= 4) {
    // Below 10^36: one word's product, without the transforms' tables.
    if (const U128 factor = value_of(held); factor > U128(1)) multiply_by_word(number, factor);
  } else {
    number = multiply(number, held, tables);
  }
  held.clear();
  held.push_back(1);
}

}  // namespace

Buffer<char> decimal_of_lcm(std::span<const U128> numbers, NumberWatch watch) {
  return decimal_of_lcm({}, numbers, watch);
}

Buffer<char> decimal_of_lcm(std::span<const PrimePower> powers, std::span<const U128> numbers,
                            NumberWatch watch) {
  // The power of 2 apart: L's is the largest of the powers' and the
  // numbers', and the odd parts' LCM is the rest. Repeats and 1s change
  // nothing, and go.
  int twos = 0;
  Buffer<PrimePower> odd_powers;
  for (const PrimePower& power : powers) {
    if (power.prime == U128(2)) {
      twos = std::max(twos, static_cast<int>(power.exponent));
    } else {
      odd_powers.push_back(power);
    }
  }
  Buffer<U128> odd;
  odd.reserve(numbers.size());
  for (const U128 number : numbers) {
    LCM_EXPECT(number != U128(0), "numbers from 1");
    const int zeros = number.countr_zero();
    twos = std::max(twos, zeros);
    if (const U128 part = number >> zeros; part != U128(1)) odd.push_back(part);
  }
  std::sort(odd.begin(), odd.end());
  odd.resize(static_cast<std::size_t>(std::unique(odd.begin(), odd.end()) - odd.begin()));
  const std::size_t skipped = numbers.size() - odd.size();
  const auto note = [&](std::size_t i) {
    if (watch.at != nullptr) watch.at(watch.context, skipped + i + 1);
  };

  TransformTables tables;
  Limbs lcm;
  if (odd_powers.empty()) {
    lcm.push_back(1);
  } else {
    lcm = product_limbs(odd_powers, tables);
  }
  // While L fits two words (four limbs are below 10^36 < 2^128), by their
  // arithmetic; from the first factor that L cannot take, in limbs.
  std::size_t next = 0;
  if (lcm.size() <= 4) {
    U128 small = value_of(lcm);
    U128 overflow(1);  // the factor that L could not take in two words
    for (; next < odd.size(); ++next) {
      note(next);
      const U128 factor = small == U128(1) ? odd[next] : odd[next] / gcd128(small, odd[next]);
      const U256 product = multiply_full(small, factor);
      if (product.high != U128(0)) {
        overflow = factor;
        ++next;
        break;
      }
      small = product.low;
    }
    lcm.clear();
    lcm.push_back(1);
    multiply_by_word(lcm, small);
    if (overflow != U128(1)) multiply_by_word(lcm, overflow);
  }
  if (next < odd.size()) {
    Limbs held;  // the product of L's factors found since the last fold
    held.push_back(1);
    Buffer<std::uint64_t> lcm_groups;
    Buffer<std::uint64_t> held_groups;
    group(lcm, lcm_groups);
    group(held, held_groups);
    // Invariant: L, the LCM of the odd parts before next, is lcm times
    // held.
    while (next < odd.size()) {
      const std::span<const U128> block = std::span<const U128>(odd).subspan(
          next, std::min(RESIDUES_AT_ONCE, odd.size() - next));
      ResidueBlock residues(block);
      residues.read(lcm_groups, held_groups);
      // The factors found in this block, which its later numbers take one
      // by one.
      std::array<U128, RESIDUES_AT_ONCE> found{};
      std::size_t found_count = 0;
      for (std::size_t k = 0; k < block.size(); ++k) {
        note(next + k);
        for (std::size_t f = 0; f < found_count; ++f) residues.times(k, found[f]);
        // gcd(a, L), whose cofactor L lacks.
        const U128 factor = block[k] / residues.gcd(k);
        if (factor != U128(1)) found[found_count++] = factor;
      }
      next += block.size();
      for (std::size_t f = 0; f < found_count; ++f) multiply_by_word(held, found[f]);
      if (held.size() * FOLD_SHARE >= lcm.size()) {
        fold(lcm, held, tables);
        group(lcm, lcm_groups);
      }
      group(held, held_groups);
    }
    fold(lcm, held, tables);
  }
  if (twos > 0) multiply_by_word(lcm, U128(1) << twos);
  return digits_of(lcm);
}

}  // namespace lcm
