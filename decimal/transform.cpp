// SPDX-License-Identifier: MIT
// Products of long numbers by number-theoretic transforms: the limbs'
// convolution modulo three primes below 2^30, each by a transform of a
// power-of-2 length, joined by the Chinese remainder theorem into the exact
// convolution, whose carries give the product's limbs.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "lcm_config.hpp"

#if LCM_HAVE_X86_DISPATCH
#include <immintrin.h>
#endif

#include "base/check.hpp"
#include "decimal/limbs.hpp"
#include "modular/modular.hpp"

namespace lcm {
namespace {

// Tunables: the roots of unity are formed by CHAINS chains of products side
// by side, each CHAINS steps at a time, so that they do not wait on one
// another (on an Intel Xeon, Sapphire Rapids class, BM_decimal_of_digits
// for 10^5 and 10^6 digits, us, medians of 5: 4 chains 3393 / 45080, 1
// chain 3597 / 48330, 8 chains 3328 / 44180). The three primes and the
// longest transform are fixed by the arithmetic (FIELDS, LONGEST_TRANSFORM
// in limbs.hpp).
constexpr std::size_t CHAINS = 4;

// A prime of the transforms, p = c 2^23 + 1 < 2^30, with a root of unity of
// order 2^23, and its Montgomery arithmetic with R = 2^32. Below 2^30, a
// value below 4p times one below p stays below p R, which mul needs.
struct Field {
  std::uint32_t p;
  std::uint32_t root;  // of order 2^23

  // -p^-1 mod 2^32, by Newton's steps from p, its own inverse modulo 8.
  [[nodiscard]] constexpr std::uint32_t negative_inverse() const {
    std::uint32_t inverse = p;
    for (int i = 0; i < 4; ++i) inverse *= 2 - p * inverse;
    return 0 - inverse;
  }
};

constexpr std::array<Field, 3> FIELDS = {{{998244353, 0}, {897581057, 0}, {880803841, 0}}};
constexpr int LOG_LONGEST = 23;
static_assert(LONGEST_TRANSFORM <= std::size_t{1} << LOG_LONGEST, "roots for every length taken");

// The roots, found as the smallest g whose power (p - 1) / 2^23 has order
// exactly 2^23.
constexpr std::array<Field, 3> ROOTED = [] {
  std::array<Field, 3> fields = FIELDS;
  for (Field& field : fields) {
    for (std::uint64_t g = 2;; ++g) {
      const std::uint64_t root = power_mod(g, (field.p - 1) >> LOG_LONGEST, field.p);
      if (power_mod(root, std::uint64_t{1} << (LOG_LONGEST - 1), field.p) != 1) {
        field.root = static_cast<std::uint32_t>(root);
        break;
      }
    }
  }
  return fields;
}();
static_assert(ROOTED[0].p < (1U << 30) && ROOTED[1].p < (1U << 30) && ROOTED[2].p < (1U << 30));
static_assert((ROOTED[0].p - 1) % (1U << LOG_LONGEST) == 0 &&
              (ROOTED[1].p - 1) % (1U << LOG_LONGEST) == 0 &&
              (ROOTED[2].p - 1) % (1U << LOG_LONGEST) == 0);

// Montgomery arithmetic modulo one field's prime, values kept in [0, 2p).
struct Montgomery32 {
  std::uint32_t p;
  std::uint32_t two_p;
  std::uint32_t negative_inverse;

  explicit constexpr Montgomery32(const Field& field)
      : p(field.p), two_p(2 * field.p), negative_inverse(field.negative_inverse()) {}

  // Returns: a value in [0, 2p) congruent to a b / 2^32.
  // Preconditions: a b < p 2^32 (a below 4p and b below p, or both below 2p).
  [[nodiscard]] std::uint32_t mul(std::uint32_t a, std::uint32_t b) const {
    const std::uint64_t t = std::uint64_t{a} * b;
    const std::uint32_t m = static_cast<std::uint32_t>(t) * negative_inverse;
    // t + m p is a multiple of 2^32 below 2p 2^32: both terms below p 2^32.
    return static_cast<std::uint32_t>((t + std::uint64_t{m} * p) >> 32);
  }
  // Returns: a value in [0, 2p) congruent to x, for x below 4p.
  [[nodiscard]] std::uint32_t fold(std::uint32_t x) const { return x >= two_p ? x - two_p : x; }
  // Returns: x mod p, for x below 2p.
  [[nodiscard]] std::uint32_t reduce(std::uint32_t x) const { return x >= p ? x - p : x; }
  // Returns: x 2^32 mod p.
  [[nodiscard]] std::uint32_t to_form(std::uint64_t x) const {
    return static_cast<std::uint32_t>((x % p << 32) % p);
  }
};

// The transforms' butterflies on one pair of values in [0, 2p), w a root in
// the form. The forward transform decimates in frequency: natural order in,
// bit-reversed order out; the inverse decimates in time, back, without its
// division by n.
void forward_butterfly(const Montgomery32& field, std::uint32_t& low, std::uint32_t& high,
                       std::uint32_t w) {
  const std::uint32_t u = low;
  const std::uint32_t v = high;
  low = field.fold(u + v);
  high = field.mul(u - v + field.two_p, w);
}
void inverse_butterfly(const Montgomery32& field, std::uint32_t& low, std::uint32_t& high,
                       std::uint32_t w) {
  const std::uint32_t u = low;
  const std::uint32_t v = field.mul(high, w);
  low = field.fold(u + v);
  high = field.fold(u - v + field.two_p);
}

// One stage of half-length h over a: each pair h apart within blocks of
// 2h, roots[h + j] the j-th power of a root of order 2h, in the form.
template <bool FORWARD>
void stage(std::span<std::uint32_t> a, const Montgomery32& field, const std::uint32_t* roots,
           std::size_t h) {
  const std::uint32_t* w = roots + h;
  for (std::size_t start = 0; start < a.size(); start += 2 * h) {
    std::uint32_t* low = a.data() + start;
    std::uint32_t* high = low + h;
    for (std::size_t j = 0; j < h; ++j) {
      if constexpr (FORWARD) {
        forward_butterfly(field, low[j], high[j], w[j]);
      } else {
        inverse_butterfly(field, low[j], high[j], w[j]);
      }
    }
  }
}

// The three stages of half-lengths 4, 2 and 1 on each block of eight values,
// unrolled (a loop over pairs so close costs more than the pairs): forward
// from 4 down, inverse from 1 up.
template <bool FORWARD>
void stages_within_eight(std::span<std::uint32_t> a, const Montgomery32& field,
                         const std::uint32_t* roots) {
  const auto butterfly = [&field](std::uint32_t& low, std::uint32_t& high, std::uint32_t w) {
    if constexpr (FORWARD) {
      forward_butterfly(field, low, high, w);
    } else {
      inverse_butterfly(field, low, high, w);
    }
  };
  const auto fours = [&](std::uint32_t* x) {
    for (int j = 0; j < 4; ++j) butterfly(x[j], x[j + 4], roots[4 + j]);
  };
  const auto twos = [&](std::uint32_t* x) {
    for (int block = 0; block < 8; block += 4) {
      butterfly(x[block], x[block + 2], roots[2]);
      butterfly(x[block + 1], x[block + 3], roots[3]);
    }
  };
  const auto ones = [&](std::uint32_t* x) {
    for (int block = 0; block < 8; block += 2) butterfly(x[block], x[block + 1], roots[1]);
  };
  for (std::size_t start = 0; start < a.size(); start += 8) {
    std::uint32_t* x = a.data() + start;
    if constexpr (FORWARD) {
      fours(x);
      twos(x);
      ones(x);
    } else {
      ones(x);
      twos(x);
      fours(x);
    }
  }
}

// The whole transforms, by loops over the stages of half-length 8 and more
// and the last three unrolled.
// Preconditions: a's length is a power of 2.
void forward_portable(std::span<std::uint32_t> a, const Montgomery32& field,
                      const std::uint32_t* roots) {
  if (a.size() < 8) {
    for (std::size_t h = a.size() / 2; h >= 1; h /= 2) stage<true>(a, field, roots, h);
    return;
  }
  for (std::size_t h = a.size() / 2; h >= 8; h /= 2) stage<true>(a, field, roots, h);
  stages_within_eight<true>(a, field, roots);
}
void inverse_portable(std::span<std::uint32_t> a, const Montgomery32& field,
                      const std::uint32_t* roots) {
  if (a.size() < 8) {
    for (std::size_t h = 1; h < a.size(); h *= 2) stage<false>(a, field, roots, h);
    return;
  }
  stages_within_eight<false>(a, field, roots);
  for (std::size_t h = 8; h < a.size(); h *= 2) stage<false>(a, field, roots, h);
}

#if LCM_HAVE_X86_DISPATCH
// The stages of half-length 8 and more eight values an operation, for
// processors with AVX2; the last three as the portable way runs them.
// Montgomery's product in 32-bit lanes: the even and the odd lanes' 64-bit
// products apart, each reduced as mul does, the odd results already in
// place.
struct Lanes {
  __m256i p;
  __m256i two_p;
  __m256i negative_inverse;

  [[gnu::target("avx2")]] explicit Lanes(const Montgomery32& field)
      : p(_mm256_set1_epi32(static_cast<int>(field.p))),
        two_p(_mm256_set1_epi32(static_cast<int>(field.two_p))),
        negative_inverse(_mm256_set1_epi32(static_cast<int>(field.negative_inverse))) {}

  [[gnu::target("avx2")]] __m256i mul(__m256i a, __m256i b) const {
    const __m256i even = _mm256_mul_epu32(a, b);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(a, 32), _mm256_srli_epi64(b, 32));
    const __m256i even_sum =
        _mm256_add_epi64(even, _mm256_mul_epu32(_mm256_mul_epu32(even, negative_inverse), p));
    const __m256i odd_sum =
        _mm256_add_epi64(odd, _mm256_mul_epu32(_mm256_mul_epu32(odd, negative_inverse), p));
    return _mm256_blend_epi32(_mm256_srli_epi64(even_sum, 32), odd_sum, 0xAA);
  }
  // x - 2p where x >= 2p, else x: the difference wraps above x otherwise.
  [[gnu::target("avx2")]] __m256i fold(__m256i x) const {
    return _mm256_min_epu32(x, _mm256_sub_epi32(x, two_p));
  }
};

[[gnu::target("avx2")]] inline __m256i load_lanes(const std::uint32_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
[[gnu::target("avx2")]] inline void store_lanes(std::uint32_t* at, __m256i value) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value);
}

// Eight butterflies at once, as forward_butterfly and inverse_butterfly.
[[gnu::target("avx2")]] inline void forward_butterflies(const Lanes& lanes, __m256i& u, __m256i& v,
                                                        __m256i w) {
  const __m256i sum = lanes.fold(_mm256_add_epi32(u, v));
  v = lanes.mul(_mm256_add_epi32(_mm256_sub_epi32(u, v), lanes.two_p), w);
  u = sum;
}
[[gnu::target("avx2")]] inline void inverse_butterflies(const Lanes& lanes, __m256i& u, __m256i& v,
                                                        __m256i w) {
  const __m256i product = lanes.mul(v, w);
  v = lanes.fold(_mm256_add_epi32(_mm256_sub_epi32(u, product), lanes.two_p));
  u = lanes.fold(_mm256_add_epi32(u, product));
}

// Returns: in lane i, roots[half + i % half]: the roots of the stage of
// half-length half (4, 2 or 1) for two blocks of eight side by side.
[[gnu::target("avx2")]] inline __m256i roots_of_stage(const std::uint32_t* roots,
                                                      std::size_t half) {
  const auto at = [&](std::size_t lane) { return static_cast<int>(roots[half + lane % half]); };
  return _mm256_setr_epi32(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
}

// The last three stages of the forward transform (first three of the
// inverse) two blocks of eight at a time, in registers. The forward
// transform leaves each pair of blocks x, y as the butterflies of half-length
// 1 produce them: evens [x0 x4 x2 x6 | y0 y4 y2 y6] then odds
// [x1 x5 x3 x7 | y1 y5 y3 y7]; the inverse takes them so and puts them back
// in order, the pointwise products in between being indifferent to it.
// Preconditions: a's length is a multiple of 16.
[[gnu::target("avx2")]] void forward_within_eight_avx2(std::span<std::uint32_t> a,
                                                       const Lanes& lanes,
                                                       const std::uint32_t* roots) {
  const __m256i w4 = roots_of_stage(roots, 4);
  const __m256i w2 = roots_of_stage(roots, 2);
  const __m256i w1 = roots_of_stage(roots, 1);
  for (std::size_t start = 0; start < a.size(); start += 16) {
    const __m256i x = load_lanes(a.data() + start);
    const __m256i y = load_lanes(a.data() + start + 8);
    __m256i u = _mm256_permute2x128_si256(x, y, 0x20);  // x0..x3 y0..y3
    __m256i v = _mm256_permute2x128_si256(x, y, 0x31);  // x4..x7 y4..y7
    forward_butterflies(lanes, u, v, w4);
    __m256i s = _mm256_unpacklo_epi64(u, v);  // x0 x1 x4 x5 | y0 y1 y4 y5
    __m256i t = _mm256_unpackhi_epi64(u, v);  // x2 x3 x6 x7 | y2 y3 y6 y7
    forward_butterflies(lanes, s, t, w2);
    __m256i evens = _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(s), _mm256_castsi256_ps(t), 0x88));
    __m256i odds = _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(s), _mm256_castsi256_ps(t), 0xDD));
    forward_butterflies(lanes, evens, odds, w1);
    store_lanes(a.data() + start, evens);
    store_lanes(a.data() + start + 8, odds);
  }
}

[[gnu::target("avx2")]] void inverse_within_eight_avx2(std::span<std::uint32_t> a,
                                                       const Lanes& lanes,
                                                       const std::uint32_t* roots) {
  const __m256i w4 = roots_of_stage(roots, 4);
  const __m256i w2 = roots_of_stage(roots, 2);
  const __m256i w1 = roots_of_stage(roots, 1);
  for (std::size_t start = 0; start < a.size(); start += 16) {
    __m256i evens = load_lanes(a.data() + start);    // x0 x4 x2 x6 | y0 y4 y2 y6
    __m256i odds = load_lanes(a.data() + start + 8);  // x1 x5 x3 x7 | y1 y5 y3 y7
    inverse_butterflies(lanes, evens, odds, w1);
    // Back to x0 x1 x4 x5 and x2 x3 x6 x7: interleave, then split halves.
    const __m256i low_pairs = _mm256_unpacklo_epi32(evens, odds);   // x0 x1 x4 x5 | ...
    const __m256i high_pairs = _mm256_unpackhi_epi32(evens, odds);  // x2 x3 x6 x7 | ...
    __m256i s = low_pairs;
    __m256i t = high_pairs;
    inverse_butterflies(lanes, s, t, w2);
    __m256i u = _mm256_unpacklo_epi64(s, t);  // x0 x1 x2 x3 | y0 y1 y2 y3
    __m256i v = _mm256_unpackhi_epi64(s, t);  // x4 x5 x6 x7 | y4 y5 y6 y7
    inverse_butterflies(lanes, u, v, w4);
    store_lanes(a.data() + start, _mm256_permute2x128_si256(u, v, 0x20));
    store_lanes(a.data() + start + 8, _mm256_permute2x128_si256(u, v, 0x31));
  }
}

// Preconditions: a's length is a power of 2, at least 16.
[[gnu::target("avx2")]] void forward_avx2(std::span<std::uint32_t> a, const Montgomery32& field,
                                          const std::uint32_t* roots) {
  const Lanes lanes(field);
  for (std::size_t h = a.size() / 2; h >= 8; h /= 2) {
    const std::uint32_t* w = roots + h;
    for (std::size_t start = 0; start < a.size(); start += 2 * h) {
      std::uint32_t* low = a.data() + start;
      std::uint32_t* high = low + h;
      for (std::size_t j = 0; j < h; j += 8) {
        __m256i u = load_lanes(low + j);
        __m256i v = load_lanes(high + j);
        forward_butterflies(lanes, u, v, load_lanes(w + j));
        store_lanes(low + j, u);
        store_lanes(high + j, v);
      }
    }
  }
  forward_within_eight_avx2(a, lanes, roots);
}

// Preconditions: a's length is a power of 2, at least 16.
[[gnu::target("avx2")]] void inverse_avx2(std::span<std::uint32_t> a, const Montgomery32& field,
                                          const std::uint32_t* roots) {
  const Lanes lanes(field);
  inverse_within_eight_avx2(a, lanes, roots);
  for (std::size_t h = 8; h < a.size(); h *= 2) {
    const std::uint32_t* w = roots + h;
    for (std::size_t start = 0; start < a.size(); start += 2 * h) {
      std::uint32_t* low = a.data() + start;
      std::uint32_t* high = low + h;
      for (std::size_t j = 0; j < h; j += 8) {
        __m256i u = load_lanes(low + j);
        __m256i v = load_lanes(high + j);
        inverse_butterflies(lanes, u, v, load_lanes(w + j));
        store_lanes(low + j, u);
        store_lanes(high + j, v);
      }
    }
  }
}

// a[i] = a[i] b[i] / 2^32, or for a square (b empty) a[i]^2 scale / 2^64.
// Preconditions: a's length is a multiple of 8.
[[gnu::target("avx2")]] void pointwise_avx2(std::span<std::uint32_t> a,
                                            std::span<const std::uint32_t> b,
                                            const Montgomery32& field, std::uint32_t scale) {
  const Lanes lanes(field);
  if (b.empty()) {
    const __m256i scales = _mm256_set1_epi32(static_cast<int>(scale));
    for (std::size_t i = 0; i < a.size(); i += 8) {
      const __m256i x = load_lanes(a.data() + i);
      store_lanes(a.data() + i, lanes.mul(lanes.mul(x, x), scales));
    }
    return;
  }
  for (std::size_t i = 0; i < a.size(); i += 8) {
    store_lanes(a.data() + i, lanes.mul(load_lanes(a.data() + i), load_lanes(b.data() + i)));
  }
}
#endif

// Fills roots[h + j], for every power of 2 h below n and j below h, with the
// j-th power of root^(2^23 / 2h), in the form: the largest h by repeated
// products, each smaller one as every other entry of the one above.
void fill_roots(Buffer<std::uint32_t>& roots, std::size_t n, const Montgomery32& field,
                std::uint64_t root) {
  roots.resize_for_overwrite(n);
  const std::size_t half = n / 2;
  const std::uint64_t step = power_mod(root, (std::uint64_t{1} << LOG_LONGEST) / n, field.p);
  // CHAINS chains of products side by side.
  const std::size_t first = std::min(half, CHAINS);
  for (std::size_t j = 0; j < first; ++j) roots[half + j] = field.to_form(power_mod(step, j, field.p));
  const std::uint32_t stride = field.to_form(power_mod(step, CHAINS, field.p));
  for (std::size_t j = first; j < half; ++j) {
    roots[half + j] = field.reduce(field.mul(roots[half + j - CHAINS], stride));
  }
  for (std::size_t h = half / 2; h >= 1; h /= 2) {
    for (std::size_t j = 0; j < h; ++j) roots[h + j] = roots[2 * h + 2 * j];
  }
}

// The Chinese remainder theorem for the three primes, in Garner's form:
// x = r1 + p1 t2 + p1 p2 t3 with t2 below p2 and t3 below p3, the exact
// coefficient, below 2^89.4 (a coefficient of a product of at most 2^23
// limbs, more than LONGEST_TRANSFORM, is below 2^22 10^18 < 2^81.8).
constexpr std::uint64_t P1 = ROOTED[0].p;
constexpr std::uint64_t P2 = ROOTED[1].p;
constexpr std::uint64_t P3 = ROOTED[2].p;
constexpr std::uint64_t P1_INVERSE_MOD_P2 = power_mod(P1, P2 - 2, P2);
constexpr std::uint64_t P12_INVERSE_MOD_P3 = power_mod(P1 * P2 % P3, P3 - 2, P3);
constexpr std::uint64_t P12 = P1 * P2;
static_assert(P1 < 2 * P2, "r1 mod p2 by one subtraction");

// Joins the residues of the convolution's coefficients into the product's
// limbs, carrying as it goes. Each residue comes as the inverse transform
// left it, in [0, 2p). With P12 = q 10^9 + r, the
// coefficient plus the carry is s + q t3 10^9, s = y + carry + r t3, y the
// coefficient modulo p1 p2: the limb is s mod 10^9 and the next carry
// s / 10^9 + q t3. The carry stays below 2^60 (s below 2^62, q t3 below
// 2^59.5), so s fits a word.
Limbs join_residues(const std::array<const std::uint32_t*, 3>& residues, std::size_t length) {
  constexpr std::uint64_t Q = P12 / LIMB_BASE;
  constexpr std::uint64_t R = P12 % LIMB_BASE;
  const Montgomery32 field1(ROOTED[0]);
  const Montgomery32 field2(ROOTED[1]);
  const Montgomery32 field3(ROOTED[2]);
  Limbs limbs;
  limbs.resize_for_overwrite(length);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint64_t r1 = field1.reduce(residues[0][i]);
    const std::uint64_t r2 = field2.reduce(residues[1][i]);
    const std::uint64_t r3 = field3.reduce(residues[2][i]);
    const std::uint64_t r1_mod_p2 = r1 >= P2 ? r1 - P2 : r1;
    const std::uint64_t t2 = (r2 + P2 - r1_mod_p2) * P1_INVERSE_MOD_P2 % P2;
    const std::uint64_t y = r1 + P1 * t2;
    const std::uint64_t t3 = (r3 + P3 - y % P3) * P12_INVERSE_MOD_P3 % P3;
    const std::uint64_t s = y + carry + R * t3;
    limbs[i] = static_cast<std::uint32_t>(s % LIMB_BASE);
    carry = s / LIMB_BASE + Q * t3;
  }
  LCM_EXPECT(carry == 0, "a product fits the sum of its operands' lengths");
  while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
  return limbs;
}

}  // namespace

void prepare_transforms(TransformTables& tables, std::size_t n) {
  if (tables.length == 0) {
#if LCM_HAVE_X86_DISPATCH
    tables.way = __builtin_cpu_supports("avx2") ? TransformWay::avx2 : TransformWay::portable;
#else
    tables.way = TransformWay::portable;
#endif
  }
  if (tables.length >= n) return;
  // Checked in every build: a longer transform would get roots of too low
  // an order, and wrong digits.
  if (n > LONGEST_TRANSFORM) LCM_FAIL("a product within the transforms' length");
  for (std::size_t k = 0; k < FIELDS.size(); ++k) {
    const Montgomery32 field(ROOTED[k]);
    fill_roots(tables.forward[k], n, field, ROOTED[k].root);
    // The inverse roots by reflection: with w of order 2h, w^-j = w^(2h - j)
    // = w^h w^(h - j) = -w^(h - j).
    const Buffer<std::uint32_t>& forward = tables.forward[k];
    Buffer<std::uint32_t>& inverse = tables.inverse[k];
    inverse.resize_for_overwrite(n);
    for (std::size_t h = 1; h < n; h *= 2) {
      inverse[h] = forward[h];
      for (std::size_t j = 1; j < h; ++j) inverse[h + j] = field.p - forward[2 * h - j];
    }
  }
  tables.length = n;
}

Limbs transform_product(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                        TransformTables& tables) {
  const std::size_t length = a.size() + b.size();
  LCM_EXPECT(!a.empty() && !b.empty(), "a product of two numbers");
  if (length > LONGEST_TRANSFORM) LCM_FAIL("a product within the transforms' length");
  const std::size_t n = std::bit_ceil(length);
  prepare_transforms(tables, n);
  const bool square = a.data() == b.data() && a.size() == b.size();
  const bool lanes = LCM_HAVE_X86_DISPATCH && tables.way == TransformWay::avx2 && n >= 16;
  for (std::size_t k = 0; k < FIELDS.size(); ++k) {
    const Montgomery32 field(ROOTED[k]);
    // The products leave a factor 2^-32 and the inverse transform a factor
    // n: one product by 2^64 / n (in the form: 2^32 / n) takes both away,
    // made as the second factor is loaded, or with a square's products.
    const std::uint32_t scale = field.to_form(
        power_mod(2, 32, field.p) * power_mod(n % field.p, field.p - 2, field.p) % field.p);
    // The tables serve tables.length; roots of order 2h sit at h .. 2h - 1
    // whatever the length, so they serve every shorter transform too.
    const std::uint32_t* forward_roots = tables.forward[k].data();
    const std::uint32_t* inverse_roots = tables.inverse[k].data();
    Buffer<std::uint32_t>& c = tables.residues[k];
    Buffer<std::uint32_t>& other = tables.factor;
    c.resize_for_overwrite(n);
    std::copy(a.begin(), a.end(), c.begin());
    std::fill(c.begin() + static_cast<std::ptrdiff_t>(a.size()), c.end(), 0);
    if (!square) {
      other.resize_for_overwrite(n);
      // Limbs are below 10^9 < 4p, as mul needs.
      for (std::size_t i = 0; i < b.size(); ++i) other[i] = field.mul(b[i], scale);
      std::fill(other.begin() + static_cast<std::ptrdiff_t>(b.size()), other.end(), 0);
    }
    const std::span<const std::uint32_t> factor =
        square ? std::span<const std::uint32_t>() : std::span<const std::uint32_t>(other);
    if (lanes) {
#if LCM_HAVE_X86_DISPATCH
      forward_avx2(c, field, forward_roots);
      if (!square) forward_avx2(other, field, forward_roots);
      pointwise_avx2(c, factor, field, scale);
      inverse_avx2(c, field, inverse_roots);
#endif
    } else {
      forward_portable(c, field, forward_roots);
      if (!square) forward_portable(other, field, forward_roots);
      for (std::size_t i = 0; i < n; ++i) {
        c[i] = square ? field.mul(field.mul(c[i], c[i]), scale) : field.mul(c[i], factor[i]);
      }
      inverse_portable(c, field, inverse_roots);
    }
  }
  return join_residues({tables.residues[0].data(), tables.residues[1].data(),
                        tables.residues[2].data()},
                       length);
}

}  // namespace lcm
