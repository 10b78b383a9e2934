// SPDX-License-Identifier: MIT
// Arithmetic modulo an odd n of one word (64 bits) or two (128 bits) in
// Montgomery's form: the one arithmetic of the primality tests, rho and the
// elliptic curves.
//
// A number x stands as x R mod n, R = 2^64 or 2^128; mul(x, y) is
// x y / R mod n. Two views share it. Reduced brings every result into
// [0, n). Lazy (for n below R / 16) skips the reductions: every value's type
// says below which multiple of n it lies (Mod<K>: below K n), each
// operation's result type follows from its operands', and the compiler
// refuses a product whose operands could reach n R, the limit of
// Montgomery's reduction. Code written once against a view runs either way;
// the check builds also test every value against its bound.
#pragma once

#include <cstdint>
#include <numeric>
#include <type_traits>

#include "base/check.hpp"
#include "base/u128.hpp"
#include "base/word_inverse.hpp"

namespace lcm {

// The words the arithmetic works in: their full product and their greatest
// common divisor.
template <typename Word>
struct FullProduct {
  Word low;
  Word high;
};

constexpr FullProduct<std::uint64_t> full_product(std::uint64_t a, std::uint64_t b) {
  const U128 product = multiply_words(a, b);
  return {product.low, product.high};
}
constexpr FullProduct<U128> full_product(U128 a, U128 b) {
  const U256 product = multiply_full(a, b);
  return {product.low, product.high};
}

// Returns: the high word of a * b.
template <typename Word>
constexpr Word high_product(Word a, Word b) {
  return full_product(a, b).high;
}

constexpr std::uint64_t word_gcd(std::uint64_t a, std::uint64_t b) { return std::gcd(a, b); }
constexpr U128 word_gcd(U128 a, U128 b) { return gcd128(a, b); }

// Returns: a - b and, where it borrowed, all ones (else 0), without a
// branch: the compiler branches on comparisons of two-word numbers, which
// random residues mispredict half the time (the curves on 128-bit numbers
// 30% faster without, AMD EPYC). The borrow out of the high word is its top bit of
// (~a & b) | (~(a ^ b) & (a - b)).
struct Borrowed {
  U128 value;
  std::uint64_t mask;
};
constexpr Borrowed subtract_borrowing(U128 a, U128 b) {
  const U128 difference = a - b;
  const std::uint64_t borrow =
      ((~a.high & b.high) | (~(a.high ^ b.high) & difference.high)) >> 63;
  return {difference, std::uint64_t{0} - borrow};
}

// A value of the form that lies below BOUND n: BOUND 1 is a residue, in
// [0, n). A value converts to any larger bound.
template <unsigned BOUND, typename Word = std::uint64_t>
struct Mod {
  static_assert(BOUND >= 1);
  Word v;

  template <unsigned WIDER>
    requires(WIDER > BOUND)
  constexpr operator Mod<WIDER, Word>() const {  // NOLINT: widening loses nothing
    return {v};
  }
  friend bool operator==(const Mod&, const Mod&) = default;
};
using Residue = Mod<1>;
using Residue128 = Mod<1, U128>;

// Returns: a where mask is all ones, b where it is 0; by masks, not a
// branch, which would be mispredicted on half the bits of an exponent.
template <unsigned K, typename Word>
Mod<K, Word> select(Word mask, Mod<K, Word> a, Mod<K, Word> b) {
  return {(a.v & mask) | (b.v & ~mask)};
}

template <typename Word>
class Montgomery {
 public:
  using Value = Word;
  template <unsigned K>
  using Of = Mod<K, Word>;
  using Residue = Mod<1, Word>;

  // Below this the lazy view may be used: values up to 16 n then multiply
  // to below 16 n^2 < n R, which mul_lazy needs.
  static constexpr Word LAZY_BELOW = Word(1) << (WORD_BITS<Word> - 4);
  static constexpr unsigned LAZY_ROOM = 16;

  // Preconditions: modulus is odd and above 1.
  explicit constexpr Montgomery(Word modulus)
      : n_(modulus), inverse_(word_inverse<Word>(modulus)), one_{(Word(0) - modulus) % modulus} {
    LCM_EXPECT((modulus & Word(1)) == Word(1) && modulus > Word(1),
               "Montgomery's modulus is odd and above 1");
  }

  [[nodiscard]] LCM_INLINE Word modulus() const { return n_; }
  [[nodiscard]] LCM_INLINE Residue one() const { return one_; }
  [[nodiscard]] LCM_INLINE bool lazy_allowed() const { return n_ < LAZY_BELOW; }

  // Returns: whether every one of conditions holds, tested at once rather
  // than one by one: the checks of every operation's operands, so that
  // each costs the checked builds one branch (the checked fuzz build of
  // the 64-bit factorisation 4% faster than with a branch for each, AMD EPYC).
  template <typename... Conditions>
  static constexpr bool all_of(Conditions... conditions) {
    return (static_cast<unsigned>(conditions) & ...) != 0;
  }

  // Returns: whether x lies below its bound, K n (x / K < n, which K n
  // itself might not fit a word to say).
  template <unsigned K>
  [[nodiscard]] LCM_INLINE bool holds(Of<K> x) const {
    return x.v / Word(K) < n_;
  }

  // Returns: x y / R mod n.
  // Preconditions: x y < n R, which residues always meet.
  template <unsigned A, unsigned B>
  [[nodiscard]] LCM_INLINE Residue mul(Of<A> x, Of<B> y) const {
    if constexpr (std::is_same_v<Word, U128>) {
      LCM_EXPECT(all_of(holds(x), holds(y), full_product(x.v, y.v).high < n_),
                 "a product's operands multiply to below n R");
      const Unreduced t = mul_by_words(x, y);
      // Subtract n where the value reaches it: where the carry is set or
      // the subtraction does not borrow.
      const Borrowed less = subtract_borrowing(t.value, n_);
      const std::uint64_t keep = less.mask & (t.carry - 1);
      return {U128((t.value.high & keep) | (less.value.high & ~keep),
                   (t.value.low & keep) | (less.value.low & ~keep))};
    } else {
      return mul_whole(x, y);
    }
  }

 private:
  // mul for one word: the full product reduced at once.
  template <unsigned A, unsigned B>
  [[nodiscard]] LCM_INLINE Residue mul_whole(Of<A> x, Of<B> y) const {
    const FullProduct<Word> t = full_product(x.v, y.v);
    LCM_EXPECT(all_of(holds(x), holds(y), t.high < n_), "a product's operands multiply to below n R");
    // With t = x y and m = t n^-1 mod R, t - m n is a multiple of R whose
    // high word is high(t) - high(m n), in (-n, n); n is added back by a
    // mask, not a branch (64-bit semiprimes 11% faster, AMD EPYC, than the branch the
    // compiler chose).
    const Word mn_high = high_product(t.low * inverse_, n_);
    return {t.high - mn_high + (n_ & (Word(0) - Word(t.high < mn_high ? 1U : 0U)))};
  }

  // x y / R in [0, 2n) for two words, a word of x at a time (Montgomery's
  // interleaved reduction, one word of R each step): eight products of
  // words where reducing the full 256-bit product at once takes eleven (the
  // curves on 128-bit numbers 20% faster, AMD EPYC). Below 2n takes 129 bits: carry
  // holds the top one.
  // Invariant: after each step the value (carry high low) is below y + n,
  // which needs at most 129 bits; after both, below (x y + (R - 1) n) / R,
  // which x y < n R keeps below 2n.
  struct Unreduced {
    U128 value;
    std::uint64_t carry;
  };
  template <unsigned A, unsigned B>
  [[nodiscard]] LCM_INLINE Unreduced mul_by_words(Of<A> x, Of<B> y) const {
    static_assert(std::is_same_v<Word, U128>);
    const std::uint64_t k = std::uint64_t{0} - inverse_.low;  // -n^-1 mod 2^64
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::uint64_t carry = 0;
    for (const std::uint64_t word : {x.v.low, x.v.high}) {
      // t += word y, then t + m n, divisible by 2^64, shifted down a word.
      U128 s = multiply_words(word, y.v.low) + U128(low);
      low = s.low;
      s = multiply_words(word, y.v.high) + U128(high) + U128(s.high);
      high = s.low;
      const U128 top = U128(carry) + U128(s.high);
      const std::uint64_t m = low * k;
      s = multiply_words(m, n_.low) + U128(low);
      s = multiply_words(m, n_.high) + U128(high) + U128(s.high);
      low = s.low;
      const U128 next = U128(top.low) + U128(s.high);
      high = next.low;
      carry = top.high + next.high;
    }
    return {U128(high, low), carry};
  }

 public:

  // Returns: a value in (0, 2n) congruent to x y / R: mul without its
  // final reduction, which shortens a chain of dependent products.
  // Preconditions: n < LAZY_BELOW (checked: A B <= LAZY_ROOM then keeps
  // x y below n R).
  template <unsigned A, unsigned B>
    requires(A * B <= LAZY_ROOM)
  [[nodiscard]] LCM_INLINE Of<2> mul_lazy(Of<A> x, Of<B> y) const {
    LCM_EXPECT(all_of(lazy_allowed(), holds(x), holds(y)), "lazy operands within their bounds");
    if constexpr (std::is_same_v<Word, U128>) {
      // Below 2n < 2^125: no carry.
      return {mul_by_words(x, y).value};
    } else {
      // high(t) < n, so high(t) - high(m n) + n is in (0, 2n).
      const FullProduct<Word> t = full_product(x.v, y.v);
      return {t.high - high_product(t.low * inverse_, n_) + n_};
    }
  }

  // Residues' sum and difference, reduced by a branch (which the compiler
  // may turn into a select) or by a mask (add_masked, sub_masked: for where
  // the reduction's direction is as good as random and the compiler
  // branched anyway).
  // Two words always by masks.
  [[nodiscard]] LCM_INLINE Residue add(Residue x, Residue y) const {
    LCM_EXPECT(all_of(holds(x), holds(y)), "residues below n");
    if constexpr (std::is_same_v<Word, U128>) {
      return add_masked(x, y);
    } else {
      return {x.v >= n_ - y.v ? x.v - (n_ - y.v) : x.v + y.v};
    }
  }
  [[nodiscard]] LCM_INLINE Residue sub(Residue x, Residue y) const {
    LCM_EXPECT(all_of(holds(x), holds(y)), "residues below n");
    if constexpr (std::is_same_v<Word, U128>) {
      return sub_masked(x, y);
    } else {
      return {x.v >= y.v ? x.v - y.v : x.v - y.v + n_};
    }
  }
  [[nodiscard]] LCM_INLINE Residue add_masked(Residue x, Residue y) const {
    return sub_masked(x, Residue{n_ - y.v});
  }
  [[nodiscard]] LCM_INLINE Residue sub_masked(Residue x, Residue y) const {
    LCM_EXPECT(all_of(holds(x), y.v <= n_), "residues below n");
    if constexpr (std::is_same_v<Word, U128>) {
      const Borrowed difference = subtract_borrowing(x.v, y.v);
      return {difference.value + (n_ & U128(difference.mask, difference.mask))};
    } else {
      return {x.v - y.v + (n_ & (Word(0) - Word(x.v < y.v ? 1U : 0U)))};
    }
  }

  // Lazy sum and difference: x + y below (A + B) n; x - y + B n, in
  // (0, (A + B) n).
  template <unsigned A, unsigned B>
    requires(A + B <= LAZY_ROOM)
  [[nodiscard]] LCM_INLINE Of<A + B> add_lazy(Of<A> x, Of<B> y) const {
    LCM_EXPECT(all_of(lazy_allowed(), holds(x), holds(y)), "lazy operands within their bounds");
    return {x.v + y.v};
  }
  template <unsigned A, unsigned B>
    requires(A + B <= LAZY_ROOM)
  [[nodiscard]] LCM_INLINE Of<A + B> sub_lazy(Of<A> x, Of<B> y) const {
    LCM_EXPECT(all_of(lazy_allowed(), holds(x), holds(y)), "lazy operands within their bounds");
    return {x.v - y.v + Word(B) * n_};
  }

  // Returns: x mod n.
  template <unsigned K>
  [[nodiscard]] LCM_INLINE Residue reduce(Of<K> x) const {
    LCM_EXPECT(holds(x), "a value within its bound");
    if constexpr (K == 1) {
      return x;
    } else {
      return {x.v % n_};
    }
  }

  // Returns: R^2 mod n, by doubling R mod n WORD_BITS times: a number times
  // it comes into the form.
  [[nodiscard]] Residue r_squared() const {
    Residue r2 = one_;
    for (int i = 0; i < WORD_BITS<Word>; ++i) r2 = add(r2, r2);
    return r2;
  }

  // Returns: x in the form, given r2 = r_squared().
  [[nodiscard]] LCM_INLINE Residue to_form(Word x, Residue r2) const { return mul(Residue{x % n_}, r2); }

  // Returns: the number that x stands for, in [0, n).
  [[nodiscard]] LCM_INLINE Word from_form(Residue x) const { return mul(x, Residue{Word(1)}).v; }

  // Returns: gcd(x, n), the same for any value congruent to x.
  template <unsigned K>
  [[nodiscard]] Word gcd_with_modulus(Of<K> x) const {
    return word_gcd(x.v, n_);
  }

 private:
  Word n_;
  Word inverse_;  // n^-1 mod R
  Residue one_;   // R mod n: 1 in the form
};

using Montgomery64 = Montgomery<std::uint64_t>;
using Montgomery128 = Montgomery<U128>;

// The views: what the curves, rho and the Lucas chain write once. Value<K>
// is the type of a value that the lazy view keeps below K n; the reduced
// view keeps every value a residue.
template <typename Word>
struct ReducedView {
  template <unsigned K>
  using Value = Mod<1, Word>;
  using Residue = Mod<1, Word>;
  const Montgomery<Word>& m;

  template <unsigned A, unsigned B>
  [[nodiscard]] LCM_INLINE Residue mul(Mod<A, Word> x, Mod<B, Word> y) const {
    static_assert(A == 1 && B == 1, "the reduced view holds residues only");
    return m.mul(x, y);
  }
  [[nodiscard]] LCM_INLINE Residue add(Residue x, Residue y) const { return m.add(x, y); }
  [[nodiscard]] LCM_INLINE Residue sub(Residue x, Residue y) const { return m.sub(x, y); }
  // Returns: 2x where mask is all ones, x where it is 0.
  [[nodiscard]] LCM_INLINE Residue double_where(Word mask, Residue x) const {
    return m.add_masked(x, Residue{x.v & mask});
  }
  [[nodiscard]] LCM_INLINE Residue reduce(Residue x) const { return x; }
};

template <typename Word>
struct LazyView {
  template <unsigned K>
  using Value = Mod<K, Word>;
  using Residue = Mod<1, Word>;
  const Montgomery<Word>& m;

  // Preconditions: m's modulus is below Montgomery<Word>::LAZY_BELOW.
  explicit LazyView(const Montgomery<Word>& form) : m(form) {
    LCM_EXPECT(form.lazy_allowed(), "the lazy view's modulus is below R / 16");
  }

  template <unsigned A, unsigned B>
  [[nodiscard]] LCM_INLINE Mod<2, Word> mul(Mod<A, Word> x, Mod<B, Word> y) const {
    return m.mul_lazy(x, y);
  }
  template <unsigned A, unsigned B>
  [[nodiscard]] LCM_INLINE Mod<A + B, Word> add(Mod<A, Word> x, Mod<B, Word> y) const {
    return m.add_lazy(x, y);
  }
  template <unsigned A, unsigned B>
  [[nodiscard]] LCM_INLINE Mod<A + B, Word> sub(Mod<A, Word> x, Mod<B, Word> y) const {
    return m.sub_lazy(x, y);
  }
  template <unsigned K>
    requires(2 * K <= Montgomery<Word>::LAZY_ROOM)
  [[nodiscard]] LCM_INLINE Mod<2 * K, Word> double_where(Word mask, Mod<K, Word> x) const {
    return {x.v + (x.v & mask)};
  }
  template <unsigned K>
  [[nodiscard]] LCM_INLINE Residue reduce(Mod<K, Word> x) const {
    return m.reduce(x);
  }
};

using Reduced = ReducedView<std::uint64_t>;
using Lazy = LazyView<std::uint64_t>;

}  // namespace lcm
