// SPDX-License-Identifier: MIT
#include "factor/ecm.hpp"

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <numeric>

#include "base/check.hpp"
#include "base/small_primes.hpp"
#include "base/u128.hpp"
#include "factor/factorize64.hpp"
#include "modular/modular.hpp"
#include "modular/montgomery.hpp"
#include "workers/helpers.hpp"
#include "workers/threads.hpp"

namespace lcm {
namespace {

constexpr std::size_t LANES = CURVE_LANES;
template <typename T>
using Lane = std::array<T, LANES>;

// A coordinate as products leave it: below 2n in the lazy view.
template <typename Form>
using Coordinate = typename Form::template Value<2>;

// Points of Montgomery curves B y^2 = x^3 + A x^2 + x by their projective
// x-coordinate (X : Z), one per curve: x alone is enough to add a point to
// another whose difference is known, and to double it. A point that is the
// identity modulo a prime p of n has Z divisible by p.
template <typename Form>
struct Points {
  Lane<Coordinate<Form>> x;
  Lane<Coordinate<Form>> z;
};

// The stage-one multiplier: the product of the largest power of each prime
// that stays within BOUND. A curve whose group order modulo p has no prime
// power above BOUND sends every point to the identity when multiplied by it.
template <unsigned BOUND>
struct Multiplier {
  // log2 of the product is about 1.44 BOUND; the words hold 1.5 BOUND bits.
  std::array<std::uint64_t, BOUND * 3 / 2 / 64 + 2> words{};
  int bits = 0;
  [[nodiscard]] constexpr bool bit(int i) const {
    return ((words[static_cast<std::size_t>(i / 64)] >> (i % 64)) & 1U) != 0;
  }
};
template <unsigned BOUND>
constexpr Multiplier<BOUND> multiplier() {
  Multiplier<BOUND> k;
  k.words[0] = 1;
  const SmallPrimes<BOUND + 1> small;
  for (std::uint64_t p = 2; p <= BOUND; ++p) {
    if (!small.is_prime(p)) continue;
    std::uint64_t power = p;
    while (power * p <= BOUND) power *= p;
    // Word by word in 32-bit halves, which needs no 128-bit product: each
    // half times a power below 2^32, plus a carry below 2^32, fits 64 bits.
    std::uint64_t carry = 0;
    for (std::uint64_t& word : k.words) {
      const std::uint64_t low = (word & 0xFFFFFFFFU) * power + carry;
      const std::uint64_t high = (word >> 32) * power + (low >> 32);
      word = (low & 0xFFFFFFFFU) | (high << 32);
      carry = high >> 32;
    }
    if (carry != 0) return Multiplier<BOUND>{};  // bits stays 0: too few words
  }
  for (int i = static_cast<int>(k.words.size() * 64) - 1; i >= 0; --i) {
    if (k.bit(i)) {
      k.bits = i + 1;
      break;
    }
  }
  return k;
}

// Stage two looks for one more prime q in (B1, B2] in the group order, as
// q = m WHEEL +- d with d below WHEEL / 2 and prime to WHEEL: the
// x-coordinates of (m WHEEL) Q and d Q agree modulo p exactly when p finds
// q Q the identity, and one product tests both signs.
// The baby steps d of a wheel: odd, below WHEEL / 2, prime to WHEEL.
template <unsigned WHEEL>
struct BabySteps {
  std::array<unsigned, WHEEL / 2> d{};
  std::size_t count = 0;
};
template <unsigned WHEEL>
constexpr BabySteps<WHEEL> BABY_STEPS = [] {
  static_assert(WHEEL % 4 == 2, "WHEEL / 2, which the baby steps reach, is odd");
  BabySteps<WHEEL> steps;
  for (unsigned d = 1; d < WHEEL / 2; d += 2) {
    if (std::gcd(d, WHEEL) == 1) steps.d[steps.count++] = d;
  }
  return steps;
}();

// Which baby steps each giant step m needs: bit j of masks[m - FIRST] is set
// when m WHEEL + d or m WHEEL - d, d the j-th baby step, is a prime in
// (B1, B2].
template <unsigned B1, unsigned B2, unsigned WHEEL>
struct StageTwo {
  static_assert(B1 >= WHEEL / 2, "the giant steps start at 1");
  static constexpr unsigned FIRST = (B1 + 1 + WHEEL / 2) / WHEEL;
  static constexpr unsigned LAST = (B2 + WHEEL / 2) / WHEEL;
  static constexpr std::size_t BABIES = BABY_STEPS<WHEEL>.count;
  static constexpr std::size_t GIANTS = LAST - FIRST + 1;
  static_assert(BABIES <= 32, "a mask holds a giant step's babies");
  std::array<std::uint32_t, GIANTS> masks{};
  unsigned pairs = 0;  // set bits in all masks
};
// The primes up to the largest B2, sieved once for every plan: each plan
// then costs the compiler a few steps per pair (m, d), which keeps the
// largest within clang's limit on the steps of one constant evaluation.
inline constexpr unsigned MOST_B2 = 125000;
constexpr SmallPrimes<MOST_B2 + 1> STAGE_TWO_PRIMES;

template <unsigned B1, unsigned B2, unsigned WHEEL>
constexpr StageTwo<B1, B2, WHEEL> stage_two_plan() {
  static_assert(B2 <= MOST_B2, "the sieve reaches B2");
  using Plan = StageTwo<B1, B2, WHEEL>;
  Plan plan;
  for (unsigned m = Plan::FIRST; m <= Plan::LAST; ++m) {
    for (std::size_t j = 0; j < Plan::BABIES; ++j) {
      const unsigned d = BABY_STEPS<WHEEL>.d[j];
      for (const unsigned q : {m * WHEEL - d, m * WHEEL + d}) {
        if (q > B1 && q <= B2 && STAGE_TWO_PRIMES.is_prime(q)) {
          plan.masks[m - Plan::FIRST] |= std::uint32_t{1} << j;
        }
      }
    }
  }
  for (const std::uint32_t mask : plan.masks) {
    plan.pairs += static_cast<unsigned>(std::popcount(mask));
  }
  return plan;
}

// Returns: a factor of n strictly between 1 and n among the gcds of the
// values with n, or 0. The values are multiplied first, so that one gcd
// usually settles all lanes.
// Preconditions: each product of two values is below n R (values below n,
// or below 2n for n < 2^62).
template <unsigned K, typename Word>
Word harvest(const Montgomery<Word>& form, const Lane<Mod<K, Word>>& values) {
  static_assert(LANES >= 2);
  Mod<1, Word> product = form.mul(values[0], values[1]);
  for (std::size_t i = 2; i < LANES; ++i) product = form.mul(product, values[i]);
  const Word all = form.gcd_with_modulus(product);
  if (all == Word(1)) return 0;
  if (all != form.modulus()) return all;
  for (const Mod<K, Word> value : values) {
    const Word g = form.gcd_with_modulus(value);
    if (g != Word(1) && g != form.modulus()) return g;
  }
  return 0;
}

// The curves of one batch: the base point's x (its Z is 1) and
// (A + 2) / 4, both in the form.
template <typename Word>
struct Curves {
  Lane<Mod<1, Word>> x;
  Lane<Mod<1, Word>> a24;
};

// Sets up Suyama's curves for sigma = first, first + 1, ...: with
// u = sigma^2 - 5 and v = 4 sigma, the point with x = u^3 / v^3 lies on the
// curve with (A + 2) / 4 = (v - u)^3 (3u + v) / (16 u^3 v), whose group order
// is a multiple of 12 (which makes it likelier to be smooth).
// Returns: 0 with curves set, or a factor of n that a denominator showed,
// or n when a denominator is a multiple of n (these curves are then unusable).
// Preconditions: first > 5 (5 makes v = u), first + LANES < 2^32.
template <typename Word>
Word set_up(const Montgomery<Word>& form, Mod<1, Word> r2, std::uint64_t first,
            Curves<Word>& curves) {
  using Residue = Mod<1, Word>;
  std::array<Residue, 2 * LANES> numerators;
  std::array<Residue, 2 * LANES> denominators;
  for (std::size_t i = 0; i < LANES; ++i) {
    const std::uint64_t sigma = first + i;
    const Residue u = form.to_form(Word(sigma * sigma - 5), r2);
    const Residue v = form.to_form(Word(4 * sigma), r2);
    const Residue u3 = form.mul(form.mul(u, u), u);
    const Residue v_minus_u = form.sub(v, u);
    const Residue three_u_plus_v = form.add(form.add(form.add(u, u), u), v);
    Residue sixteen_u3v = form.mul(u3, v);
    for (int doubling = 0; doubling < 4; ++doubling) {
      sixteen_u3v = form.add(sixteen_u3v, sixteen_u3v);
    }
    numerators[2 * i] = u3;
    denominators[2 * i] = form.mul(form.mul(v, v), v);
    numerators[2 * i + 1] =
        form.mul(form.mul(form.mul(v_minus_u, v_minus_u), v_minus_u), three_u_plus_v);
    denominators[2 * i + 1] = sixteen_u3v;
  }
  // All denominators inverted with one inversion: invert their product,
  // then peel it back with the running products.
  std::array<Residue, 2 * LANES> running;
  running[0] = denominators[0];
  for (std::size_t i = 1; i < running.size(); ++i) {
    running[i] = form.mul(running[i - 1], denominators[i]);
  }
  const Word plain = form.from_form(running.back());
  const Word inverse = inverse_mod(plain, form.modulus());
  if (inverse == Word(0)) return word_gcd(plain, form.modulus());
  Residue left = form.mul(Residue{inverse}, r2);  // the product's inverse, in the form
  for (std::size_t i = running.size(); i-- > 0;) {
    const Residue inverse_i = i > 0 ? form.mul(left, running[i - 1]) : left;
    left = form.mul(left, denominators[i]);
    const Residue quotient = form.mul(numerators[i], inverse_i);
    if (i % 2 == 0) {
      curves.x[i / 2] = quotient;
    } else {
      curves.a24[i / 2] = quotient;
    }
  }
  return 0;
}

// Sets out to 2 p.
template <typename Form>
void x_double(const Form& form, const Lane<typename Form::Residue>& a24, const Points<Form>& p,
              Points<Form>& out) {
  for (std::size_t i = 0; i < LANES; ++i) {
    const auto sum = form.add(p.x[i], p.z[i]);
    const auto difference = form.sub(p.x[i], p.z[i]);
    const auto sum2 = form.mul(sum, sum);
    const auto difference2 = form.mul(difference, difference);
    const auto four_xz = form.sub(sum2, difference2);
    out.x[i] = form.mul(sum2, difference2);
    out.z[i] = form.mul(four_xz, form.add(difference2, form.mul(a24[i], four_xz)));
  }
}

// Sets out to a + b, given their difference; out may be a or b.
template <typename Form>
void x_add(const Form& form, const Points<Form>& a, const Points<Form>& b,
           const Points<Form>& difference, Points<Form>& out) {
  for (std::size_t i = 0; i < LANES; ++i) {
    const auto u = form.mul(form.sub(a.x[i], a.z[i]), form.add(b.x[i], b.z[i]));
    const auto v = form.mul(form.add(a.x[i], a.z[i]), form.sub(b.x[i], b.z[i]));
    const auto plus = form.add(u, v);
    const auto minus = form.sub(u, v);
    const auto x = form.mul(difference.z[i], form.mul(plus, plus));
    out.z[i] = form.mul(difference.x[i], form.mul(minus, minus));
    out.x[i] = x;
  }
}

// Returns: (m Q, (m + 1) Q), by Montgomery's ladder.
// Preconditions: m >= 1.
template <typename Form>
std::array<Points<Form>, 2> ladder(const Form& form, const Lane<typename Form::Residue>& a24,
                                   const Points<Form>& q, std::uint64_t m) {
  LCM_EXPECT(m >= 1, "the ladder starts from Q");
  // Invariant: high - low == q.
  Points<Form> low = q;
  Points<Form> high;
  x_double(form, a24, q, high);
  for (int bit = 62 - std::countl_zero(m); bit >= 0; --bit) {
    if (((m >> bit) & 1U) != 0) {
      x_add(form, low, high, q, low);
      x_double(form, a24, high, high);
    } else {
      x_add(form, low, high, q, high);
      x_double(form, a24, low, low);
    }
  }
  return {low, high};
}

// Returns: k P for the stage-one multiplier k of B1, P the curves' base
// points. The ladder's difference is always P, whose Z is 1, which saves a
// product per bit over the general ladder; the sums and differences of the
// point that is doubled serve both the doubling and the addition.
template <unsigned B1, typename Form, typename Word>
Points<Form> stage_one(const Form& form, const Curves<Word>& curves) {
  static constexpr Multiplier<B1> K = multiplier<B1>();
  static_assert(K.bits > 1, "the multiplier's words hold it");
  Points<Form> low;
  for (std::size_t i = 0; i < LANES; ++i) {
    low.x[i] = curves.x[i];
    low.z[i] = form.m.one();
  }
  Points<Form> high;
  x_double(form, curves.a24, low, high);
  for (int bit = K.bits - 2; bit >= 0; --bit) {
    const bool set = K.bit(bit);
    Points<Form>& doubled = set ? high : low;
    Points<Form>& summed = set ? low : high;
    for (std::size_t i = 0; i < LANES; ++i) {
      const auto d_sum = form.add(doubled.x[i], doubled.z[i]);
      const auto d_difference = form.sub(doubled.x[i], doubled.z[i]);
      const auto u = form.mul(d_difference, form.add(summed.x[i], summed.z[i]));
      const auto v = form.mul(d_sum, form.sub(summed.x[i], summed.z[i]));
      const auto plus = form.add(u, v);
      const auto minus = form.sub(u, v);
      summed.x[i] = form.mul(plus, plus);
      summed.z[i] = form.mul(curves.x[i], form.mul(minus, minus));
      const auto sum2 = form.mul(d_sum, d_sum);
      const auto difference2 = form.mul(d_difference, d_difference);
      const auto four_xz = form.sub(sum2, difference2);
      doubled.x[i] = form.mul(sum2, difference2);
      doubled.z[i] = form.mul(four_xz, form.add(difference2, form.mul(curves.a24[i], four_xz)));
    }
  }
  return low;
}

// Brings the x-coordinates X / Z of points to Z = 1, by one inversion for
// all, and returns true; or, when some Z shares a factor with n, changes
// nothing, sets per lane the product of that lane's Zs, in which a gcd
// finds the factor (0 modulo n for a curve that is the identity modulo
// every prime of n), and returns false.
// Preconditions: r2 = form.m.r_squared().
template <std::size_t COUNT, typename Form>
bool normalize(const Form& form, typename Form::Residue r2, std::array<Points<Form>*, COUNT> points,
               Lane<Coordinate<Form>>& lane_products) {
  // Running products over every Z, point by point and lane by lane; then
  // the inverse of the whole peeled back one Z at a time.
  std::array<Coordinate<Form>, COUNT * LANES> running;
  Coordinate<Form> product = form.m.one();
  for (std::size_t k = 0; k < running.size(); ++k) {
    product = form.mul(product, points[k / LANES]->z[k % LANES]);
    running[k] = product;
  }
  const auto plain = form.m.from_form(form.reduce(product));
  const auto inverse = inverse_mod(plain, form.m.modulus());
  if (inverse == decltype(inverse)(0)) {
    for (std::size_t i = 0; i < LANES; ++i) {
      lane_products[i] = form.m.one();
      for (std::size_t k = 0; k < COUNT; ++k) {
        lane_products[i] = form.mul(lane_products[i], points[k]->z[i]);
      }
    }
    return false;
  }
  Coordinate<Form> left = form.mul(typename Form::Residue{inverse}, r2);  // in the form
  for (std::size_t k = running.size(); k-- > 0;) {
    Points<Form>& point = *points[k / LANES];
    const std::size_t i = k % LANES;
    const Coordinate<Form> inverse_k = k > 0 ? form.mul(left, running[k - 1]) : left;
    left = form.mul(left, point.z[i]);
    point.x[i] = form.mul(point.x[i], inverse_k);
    point.z[i] = form.m.one();
  }
  return true;
}

// Returns: per curve, the product over the primes q in (B1, B2] of the
// values that are multiples of p when q Q is the identity modulo p: for
// giant R = m WHEEL Q and baby D = d Q, X_R Z_D - X_D Z_R.
// With many pairs to a point (the larger bounds), every point's Z is first
// brought to 1, three products a point and one inversion, and a pair costs
// one product, X_R - X_D into the running product (64-bit semiprimes 10%
// faster, AMD EPYC). With few, or when a Z shares a factor with n (then the product
// begins with each curve's Zs), the value is formed as
// (X_R - X_D)(Z_R + Z_D) - X_R Z_R + X_D Z_D, with X Z of each point formed
// once: two products a pair.
// Preconditions: r2 = form.m.r_squared().
template <unsigned B1, unsigned B2, unsigned WHEEL, typename Form>
Lane<Coordinate<Form>> stage_two(const Form& form, typename Form::Residue r2,
                                 const Lane<typename Form::Residue>& a24,
                                 const Points<Form>& q) {
  using Plan = StageTwo<B1, B2, WHEEL>;
  static constexpr Plan PLAN = stage_two_plan<B1, B2, WHEEL>();
  static constexpr auto& STEPS = BABY_STEPS<WHEEL>.d;
  // Normalising pays when the pairs outnumber three products for each point
  // and the inversion, which costs about as much as 64 products.
  constexpr bool NORMALIZED = PLAN.pairs > 3 * (Plan::BABIES + Plan::GIANTS) + 64;
  // The babies are prime to 6, so each lies on one of two progressions of
  // step 6, 1, 7, 13, ... and 5, 11, 17, ..., each term the one before plus
  // 6 Q with the one before that as difference (for the first, -5 Q and
  // -Q, whose x is that of 5 Q and Q): for a wheel of 210, 35 additions
  // and 2 doublings reach 103 Q, where every odd multiple took 51 additions
  // and a doubling.
  static_assert(WHEEL % 12 == 6, "the babies are prime to 6 and WHEEL / 2 is 3 mod 6");
  std::array<Points<Form>, Plan::BABIES> baby;
  Points<Form> two;
  Points<Form> three;
  Points<Form> six;
  x_double(form, a24, q, two);
  x_add(form, two, q, q, three);
  x_double(form, a24, three, six);
  std::array<Points<Form>, 2> last{q, Points<Form>{}};  // the latest terms, of 1 and of 5 mod 6
  x_add(form, three, two, q, last[1]);
  std::array<Points<Form>, 2> before{last[1], q};  // -5 Q and -Q
  std::size_t stored = 0;
  for (unsigned d = 1; d < WHEEL / 2; d += 2) {
    if (d % 3 == 0) continue;
    const std::size_t k = d % 6 == 1 ? 0 : 1;
    if (d > 5) {
      Points<Form> next;
      x_add(form, last[k], six, before[k], next);
      before[k] = last[k];
      last[k] = next;
    }
    if (stored < Plan::BABIES && STEPS[stored] == d) baby[stored++] = last[k];
  }
  // WHEEL / 2 is 2 above the last term that is 1 mod 6 and 4 above the
  // other's.
  Points<Form> half;
  x_add(form, last[0], two, last[1], half);
  Points<Form> giant;  // WHEEL Q, twice (WHEEL / 2) Q
  x_double(form, a24, half, giant);
  auto [r, r_next] = ladder(form, a24, giant, Plan::FIRST);
  std::array<Points<Form>, Plan::GIANTS> giants;
  for (std::size_t g = 0; g < Plan::GIANTS; ++g) {
    giants[g] = r;
    Points<Form> next;
    x_add(form, r_next, giant, r, next);
    r = r_next;
    r_next = next;
  }
  Lane<Coordinate<Form>> accumulated;
  accumulated.fill(form.m.one());
  if constexpr (NORMALIZED) {
    std::array<Points<Form>*, Plan::BABIES + Plan::GIANTS> points;
    for (std::size_t j = 0; j < Plan::BABIES; ++j) points[j] = &baby[j];
    for (std::size_t g = 0; g < Plan::GIANTS; ++g) points[Plan::BABIES + g] = &giants[g];
    if (normalize(form, r2, points, accumulated)) {
      for (std::size_t g = 0; g < Plan::GIANTS; ++g) {
        for (std::uint32_t mask = PLAN.masks[g]; mask != 0; mask &= mask - 1) {
          const auto j = static_cast<std::size_t>(std::countr_zero(mask));
          for (std::size_t i = 0; i < LANES; ++i) {
            accumulated[i] =
                form.mul(accumulated[i], form.sub(giants[g].x[i], baby[j].x[i]));
          }
        }
      }
      return accumulated;
    }
  }
  std::array<Lane<Coordinate<Form>>, Plan::BABIES> baby_xz;
  for (std::size_t j = 0; j < Plan::BABIES; ++j) {
    for (std::size_t i = 0; i < LANES; ++i) baby_xz[j][i] = form.mul(baby[j].x[i], baby[j].z[i]);
  }
  for (std::size_t g = 0; g < Plan::GIANTS; ++g) {
    const Points<Form>& giant_g = giants[g];
    Lane<Coordinate<Form>> r_xz;
    for (std::size_t i = 0; i < LANES; ++i) r_xz[i] = form.mul(giant_g.x[i], giant_g.z[i]);
    for (std::uint32_t mask = PLAN.masks[g]; mask != 0; mask &= mask - 1) {
      const auto j = static_cast<std::size_t>(std::countr_zero(mask));
      for (std::size_t i = 0; i < LANES; ++i) {
        const auto cross = form.mul(form.sub(giant_g.x[i], baby[j].x[i]),
                                    form.add(giant_g.z[i], baby[j].z[i]));
        const auto term = form.add(form.sub(cross, r_xz[i]), baby_xz[j][i]);
        accumulated[i] = form.mul(accumulated[i], term);
      }
    }
  }
  return accumulated;
}

// Returns: a factor from batch number batch of PLAN's curves, sigma from
// first_sigma on, or 0.
// Preconditions: r2 = form.m.r_squared(); first_sigma > 5.
template <CurvePlan PLAN, typename Form>
auto run_batch(const Form& form, typename Form::Residue r2, std::uint64_t first_sigma,
               unsigned batch) {
  constexpr unsigned B1 = PLAN.b1;
  constexpr unsigned B2 = PLAN.b2;
  constexpr unsigned WHEEL = PLAN.wheel;
  using Word = decltype(form.m.modulus());
  Curves<Word> curves;
  const Word shown = set_up(form.m, r2, first_sigma + batch * LANES, curves);
  if (shown == form.m.modulus()) return Word(0);
  if (shown != Word(0)) return shown;
  const Points<Form> p = stage_one<B1>(form, curves);
  if (const Word factor = harvest(form.m, p.z); factor != Word(0)) return factor;
  return harvest(form.m, stage_two<B1, B2, WHEEL>(form, r2, curves.a24, p));
}

// Returns: a factor from up to batches * LANES curves of PLAN, sigma from
// first_sigma on, or 0.
// Preconditions: r2 = form.m.r_squared(); first_sigma > 5.
template <CurvePlan PLAN, typename Form>
auto run_curves(const Form& form, typename Form::Residue r2, std::uint64_t first_sigma,
                unsigned batches) {
  using Word = decltype(form.m.modulus());
  for (unsigned batch = 0; batch < batches; ++batch) {
    if (const Word factor = run_batch<PLAN>(form, r2, first_sigma, batch); factor != Word(0)) {
      return factor;
    }
  }
  return Word(0);
}

// A level's batches shared by threads: each takes the next batch not yet
// begun, until they are all begun or one has found a factor; the factor
// kept is the lowest batch's, which one thread alone would return.
template <typename Form>
struct SharedCurves {
  const Form& form;
  typename Form::Residue r2;
  std::uint64_t first_sigma;
  unsigned batches;
  Gate& gate;
  std::atomic<unsigned> next{0};
  std::atomic<bool> found{false};
  U128 factor = 0;                    // under the gate
  unsigned factor_batch = UINT32_MAX;  // under the gate: the batch that found it
};

template <CurvePlan PLAN, typename Form>
void run_shared_curves(void* context) {
  auto& shared = *static_cast<SharedCurves<Form>*>(context);
  // Ends: each pass takes a batch of the level's finite count.
  while (!shared.found.load(std::memory_order_acquire)) {
    const unsigned batch = shared.next.fetch_add(1, std::memory_order_relaxed);
    if (batch >= shared.batches) return;
    const U128 factor = run_batch<PLAN>(shared.form, shared.r2, shared.first_sigma, batch);
    if (factor == U128(0)) continue;
    // The lowest batch's factor: every batch below it was begun before it
    // and runs to its end, so that this is the factor one thread finds.
    Entered entered(shared.gate);
    if (batch < shared.factor_batch) {
      shared.factor_batch = batch;
      shared.factor = factor;
    }
    shared.found.store(true, std::memory_order_release);
  }
}

// run_curves, the batches shared with the helpers that spare lends.
template <CurvePlan PLAN, typename Form>
U128 run_helped_curves(const Form& form, typename Form::Residue r2, std::uint64_t first_sigma,
                       unsigned batches, Spare* spare) {
  Gate* const gate = can_lend(spare) ? make_gate() : nullptr;
  if (gate == nullptr) return run_curves<PLAN>(form, r2, first_sigma, batches);
  SharedCurves<Form> shared{form, r2, first_sigma, batches, *gate};
  run_with_helpers(spare, batches - 1, run_shared_curves<PLAN, Form>, &shared);
  free_gate(gate);
  return shared.factor;
}

// Returns: a factor of n that the curves find, or 0: the cheap curves,
// then up to batches batches of the large ones, their bounds by regime.
template <typename Form>
std::uint64_t run_plan(const Form& form, unsigned batches) {
  const Residue r2 = form.m.r_squared();
  if (const std::uint64_t factor =
          run_curves<CHEAP_CURVES>(form, r2, CHEAP_SIGMA, CHEAP_CURVES.batches);
      factor != 0) {
    return factor;
  }
  if (regime_of(form.m.modulus()) == Regime::large_curves) {
    return run_curves<LARGE_CURVES_64>(form, r2, FIRST_SIGMA, batches);
  }
  return run_curves<CURVES_64>(form, r2, FIRST_SIGMA, batches);
}

// Returns: a factor of a two-word n that the curves of the levels from
// LEVEL up to effort find, or 0, sigma from first_sigma on.
template <std::size_t LEVEL = 0, typename Form>
U128 run_levels(const Form& form, Mod<1, U128> r2, unsigned effort, std::uint64_t first_sigma,
                Spare* spare) {
  if constexpr (LEVEL == std::size(LEVELS_128)) {
    return 0;
  } else {
    constexpr CurveLevel LEVEL_PLAN = LEVELS_128[LEVEL];
    if (LEVEL_PLAN.bits > effort) return 0;
    const U128 factor =
        LEVEL_PLAN.bits >= HELPED_CURVE_BITS
            ? run_helped_curves<LEVEL_PLAN.plan>(form, r2, first_sigma, LEVEL_PLAN.plan.batches,
                                                 spare)
            : run_curves<LEVEL_PLAN.plan>(form, r2, first_sigma, LEVEL_PLAN.plan.batches);
    if (factor != U128(0)) return factor;
    return run_levels<LEVEL + 1>(form, r2, effort,
                                 first_sigma + LANES * LEVEL_PLAN.plan.batches, spare);
  }
}

}  // namespace

std::uint64_t ecm_factor(std::uint64_t n, unsigned batches) {
  LCM_EXPECT(n % 2 == 1 && n > (std::uint64_t{1} << 31), "the curves split odd n above 2^31");
  const Montgomery64 form(n);
  // Below 2^60 without reductions (uniform 64-bit numbers' curves 19%
  // faster, AMD EPYC); above, each result reduced.
  if (form.lazy_allowed()) return run_plan(Lazy(form), batches);
  return run_plan(Reduced{form}, batches);
}

std::uint64_t ecm_factor(std::uint64_t n) {
  static_assert(CURVES_64.batches == LARGE_CURVES_64.batches, "one count of batches for both");
  return ecm_factor(n, CURVES_64.batches);
}

U128 ecm_factor_128(U128 n, unsigned effort, Spare* spare) {
  LCM_EXPECT((n.low & 1U) == 1 && !n.fits_word(), "the two-word curves split odd n above 2^64");
  const Montgomery128 form(n);
  if (form.lazy_allowed()) {
    const LazyView<U128> view(form);
    return run_levels(view, form.r_squared(), effort, FIRST_SIGMA_128, spare);
  }
  return run_levels(ReducedView<U128>{form}, form.r_squared(), effort, FIRST_SIGMA_128, spare);
}

}  // namespace lcm
