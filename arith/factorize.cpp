// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "arith/arith.hpp"
#include "arith/primality.hpp"

#if defined(LCM_HAVE_X86_DISPATCH)
#include <immintrin.h>
#elif defined(LCM_HAVE_SSE2)
#include <emmintrin.h>
#endif

namespace lcm {
namespace {

// Each way of testing a block states two figures for its walk:
// FIRST_PROOF_BLOCK, the blocks run through before a primality test may cut
// the walk short (most numbers are done by then, far cheaper than a test),
// and PROOF_COST, about as many blocks as a test costs: it is only tried when
// at least that many would remain. They were tuned on numbers spread
// uniformly over the 31-bit range (the AVX ways' on primes near 2^31 too);
// timings are flat around them.

static_assert(DIVISOR_BLOCKS * DIVISOR_BLOCK >= TABLE_SLOTS - 1,
              "the blocks cover every table prime");

// Every way of testing blocks provides STEP, the blocks it tests at a time,
// and
//   static Mask hits(const DivisorTable&, std::int32_t first, std::uint32_t left)
// Returns: a mask (an unsigned integer of at least STEP * DIVISOR_BLOCK bits)
// with bit i set when the prime in slot first + i divides left, and possibly
// set for some slots whose prime does not (candidates that the walk rules
// out); 0 when none of the STEP blocks from slot first on holds a divisor.
static_assert(DIVISOR_BLOCK <= 32, "a block's hits fit one 32-bit mask");

// Returns: whether the prime in slot divides left, one prime at a time.
// Preconditions: left is odd.
bool slot_divides(const DivisorTable& divisors, std::size_t slot, std::uint32_t left) {
  return left * divisors.inverse[slot] <= divisors.limit[slot];
}

// One prime at a time: each costs a multiplication and a comparison. Eight
// at a time are asked only whether any divides, without a branch, which
// compilers may vectorise on their own. Every build has it.
struct ScalarBlocks {
  static constexpr std::int32_t STEP = 1;
  static constexpr std::int32_t FIRST_PROOF_BLOCK = 2;
  static constexpr std::int32_t PROOF_COST = 12;

  static std::uint32_t hits(const DivisorTable& divisors, std::int32_t first,
                            std::uint32_t left) {
    const auto divides = [&](std::int32_t slot) {
      return slot_divides(divisors, static_cast<std::size_t>(slot), left);
    };
    // Whether a prime of eight divides is cheaper to find than which: the
    // mask is put together only for the rare eight with a hit.
    constexpr std::int32_t EIGHT = 8;
    std::uint32_t hits = 0;
    for (std::int32_t part = first; part < first + DIVISOR_BLOCK; part += EIGHT) {
      bool any = false;
      for (std::int32_t slot = part; slot < part + EIGHT; ++slot) any |= divides(slot);
      if (any) {
        for (std::int32_t slot = part; slot < part + EIGHT; ++slot) {
          hits |= static_cast<std::uint32_t>(divides(slot)) << (slot - first);
        }
      }
    }
    return hits;
  }
};

#if defined(LCM_HAVE_VECTOR_EXTENSION)
// The compiler's vector extension, for targets whose vectors multiply and
// compare 32-bit lanes (on x86, SSE2 emulates the multiplication slowly, and
// the SSE2 way below is chosen instead). Eight lanes make a block
// DIVISOR_BLOCK / 8 operations; each lane keeps only its own bit of the mask,
// so one fold of the lanes yields the whole mask.
struct VectorBlocks {
  static constexpr std::int32_t STEP = 1;
  // Timed on x86 in its place: flat from 2 to 12 first blocks with 256-bit
  // vectors, and best at the low end with 128-bit ones, slower there.
  static constexpr std::int32_t FIRST_PROOF_BLOCK = 8;
  static constexpr std::int32_t PROOF_COST = 48;

  static std::uint32_t hits(const DivisorTable& divisors, std::int32_t first,
                            std::uint32_t left) {
    constexpr std::int32_t LANES = 8;
    static_assert(DIVISOR_BLOCK % LANES == 0);
    using Lanes [[gnu::vector_size(LANES * sizeof(std::uint32_t))]] = std::uint32_t;
    Lanes bits = {1U << 0, 1U << 1, 1U << 2, 1U << 3, 1U << 4, 1U << 5, 1U << 6, 1U << 7};
    Lanes hits{};
    for (std::int32_t part = first; part < first + DIVISOR_BLOCK; part += LANES) {
      Lanes inverse;
      Lanes limit;
      std::memcpy(&inverse, &divisors.inverse[part], sizeof inverse);
      std::memcpy(&limit, &divisors.limit[part], sizeof limit);
      hits |= (inverse * left <= limit) & bits;  // the lane's bit where its prime divides
      bits <<= LANES;
    }
    std::array<std::uint64_t, sizeof(Lanes) / sizeof(std::uint64_t)> words;
    std::memcpy(words.data(), &hits, sizeof hits);
    std::uint64_t mask = 0;
    for (const std::uint64_t word : words) mask |= word;
    return static_cast<std::uint32_t>(mask | mask >> 32);
  }
};
#endif

#if defined(LCM_HAVE_SSE2)
// The x86-64 baseline: SSE2 multiplies eight 16-bit lanes at a time, but
// 32-bit lanes only two at a time. So the test takes the 32-bit product
// left * inverse in 16-bit halves, and of it only the high half, which three
// multiplications give: left's low half times inverse's low half (its high
// 16 bits), plus the low 16 bits of the two cross products. A prime divides
// left exactly when product <= limit, which needs high(product) <=
// high(limit); the converse fails only when the high halves are equal. That
// is rare (on uniform 31-bit numbers, 0.14 false candidates per number
// against 8.5 blocks walked), so the walk checks candidates in full.
struct Sse2Blocks {
  // Two blocks at a time, as the AVX-512 way does: one loop step, one test
  // of whether any lane is a candidate, per 64 primes. Timed against one
  // block at a time (factorize on 400,000 wide numbers and on primes near
  // 2^31): 0.94 and 0.96 of the time with these figures, 0.96 and 1.02 with
  // the first test from block 4 where 32 blocks would remain.
  static constexpr std::int32_t STEP = 2;
  static constexpr std::int32_t FIRST_PROOF_BLOCK = 2;
  static constexpr std::int32_t PROOF_COST = 24;

  static std::uint64_t hits(const DivisorTable& divisors, std::int32_t first,
                            std::uint32_t left) {
    const __m128i low = _mm_set1_epi16(static_cast<std::int16_t>(left & 0xFFFFU));
    const __m128i high = _mm_set1_epi16(static_cast<std::int16_t>(left >> 16));
    const __m128i zero = _mm_setzero_si128();
    constexpr std::int32_t GROUPS = STEP * DIVISOR_BLOCK / 8;
    static_assert(GROUPS * 8 == 64, "one mask bit per prime of a step");
    // A plain array: std::array would drop the vector type's attributes.
    __m128i candidate[GROUPS];  // all ones where high(product) <= high(limit)
    __m128i any = zero;
    for (std::int32_t group = 0; group < GROUPS; ++group) {
      // Blocks start at multiples of 32 slots, so these loads are aligned.
      const auto part = static_cast<std::size_t>(first + 8 * group);
      const __m128i inverse_low =
          _mm_load_si128(reinterpret_cast<const __m128i*>(&divisors.inverse_low[part]));
      const __m128i inverse_high =
          _mm_load_si128(reinterpret_cast<const __m128i*>(&divisors.inverse_high[part]));
      const __m128i limit_high =
          _mm_load_si128(reinterpret_cast<const __m128i*>(&divisors.limit_high[part]));
      const __m128i product_high = _mm_add_epi16(
          _mm_mulhi_epu16(low, inverse_low),
          _mm_add_epi16(_mm_mullo_epi16(high, inverse_low), _mm_mullo_epi16(low, inverse_high)));
      // Unsigned a <= b exactly when a - b saturates to 0.
      candidate[group] = _mm_cmpeq_epi16(_mm_subs_epu16(product_high, limit_high), zero);
      any = _mm_or_si128(any, candidate[group]);
    }
    if (_mm_movemask_epi8(any) == 0) {
      return 0;
    }
    // Rare: a candidate. Packing two groups turns each lane into one byte, in
    // slot order: 16 bits of the mask per pack.
    std::uint64_t mask = 0;
    for (std::int32_t pack = 0; pack < GROUPS / 2; ++pack) {
      const auto bits = static_cast<std::uint32_t>(
          _mm_movemask_epi8(_mm_packs_epi16(candidate[2 * pack], candidate[2 * pack + 1])));
      mask |= std::uint64_t{bits} << (16 * pack);
    }
    return mask;
  }
};
#endif

#if defined(LCM_HAVE_X86_DISPATCH)
// Copies of the block test for x86 processors with AVX2 or AVX-512, run only
// where the processor reports them. The build compiles them only where its
// probe found the target attributes, the intrinsics and the processor query
// working.

// Eight primes per 256-bit operation; a hit block (rare) turns the four
// comparisons into the mask, the others need only one test of all of them.
struct Avx2Blocks {
  static constexpr std::int32_t STEP = 1;
  // Tuned on uniform numbers and on primes near 2^31: a test from block 2,
  // where at least 16 blocks would remain, was best on both (a later one,
  // from block 16 where 100 would remain, took 2.4 times as long on primes).
  static constexpr std::int32_t FIRST_PROOF_BLOCK = 2;
  static constexpr std::int32_t PROOF_COST = 16;
  [[gnu::target("avx2")]] static std::uint32_t hits(const DivisorTable& divisors,
                                                   std::int32_t first, std::uint32_t left) {
    static_assert(DIVISOR_BLOCK == 32);
    const __m256i broadcast = _mm256_set1_epi32(static_cast<int>(left));
    constexpr std::size_t PARTS = DIVISOR_BLOCK / 8;
    // A plain array: std::array would drop the vector type's attributes.
    __m256i divides[PARTS];
    for (std::size_t part = 0; part < PARTS; ++part) {
      const auto* inverse = &divisors.inverse[static_cast<std::size_t>(first) + 8 * part];
      const auto* limit = &divisors.limit[static_cast<std::size_t>(first) + 8 * part];
      const __m256i product = _mm256_mullo_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inverse)), broadcast);
      // product <= limit, unsigned, as min(product, limit) == product.
      divides[part] = _mm256_cmpeq_epi32(
          _mm256_min_epu32(product,
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(limit))),
          product);
    }
    const __m256i any = _mm256_or_si256(_mm256_or_si256(divides[0], divides[1]),
                                        _mm256_or_si256(divides[2], divides[3]));
    if (_mm256_testz_si256(any, any) != 0) {
      return 0;
    }
    std::uint32_t mask = 0;
    for (std::size_t part = 0; part < PARTS; ++part) {
      mask |= static_cast<std::uint32_t>(
                  _mm256_movemask_ps(_mm256_castsi256_ps(divides[part])))
              << (8 * part);
    }
    return mask;
  }
};

// AVX-512's comparisons into mask registers on 16-bit lanes (AVX512BW) of
// 256-bit vectors (AVX512VL): the SSE2 way's half test, 16 primes per
// operation, whose comparison yields the candidates' mask directly; two
// blocks at a time. 512-bit vectors lower the clock of some processors for
// the whole program (here, wide pairs took 0.189 of GNU factor's time with
// them, 0.159 with 256-bit ones), and others split them in two anyway.
struct Avx512Blocks {
  static constexpr std::int32_t STEP = 2;
  // Tuned on uniform numbers and on primes near 2^31 (whole program, ratio
  // to GNU factor): tested from block 8 where at least 32 blocks would
  // remain, wide pairs 0.152 and primes 0.077; from block 2 where 16 would,
  // 0.168 and 0.068; from block 12 where 56 would, 0.151 and 0.088.
  static constexpr std::int32_t FIRST_PROOF_BLOCK = 8;
  static constexpr std::int32_t PROOF_COST = 32;

  [[gnu::target("avx512f,avx512bw,avx512vl")]] static std::uint64_t hits(
      const DivisorTable& divisors, std::int32_t first, std::uint32_t left) {
    static_assert(STEP * DIVISOR_BLOCK == 64, "one mask bit per prime of a step");
    const __m256i low = _mm256_set1_epi16(static_cast<std::int16_t>(left & 0xFFFFU));
    const __m256i high = _mm256_set1_epi16(static_cast<std::int16_t>(left >> 16));
    std::uint64_t mask = 0;
    for (std::size_t part = 0; part < 4; ++part) {
      // Blocks start at multiples of 32 slots, so these loads are aligned.
      const auto at = static_cast<std::size_t>(first) + 16 * part;
      const __m256i inverse_low =
          _mm256_load_si256(reinterpret_cast<const __m256i*>(&divisors.inverse_low[at]));
      const __m256i inverse_high =
          _mm256_load_si256(reinterpret_cast<const __m256i*>(&divisors.inverse_high[at]));
      const __m256i limit_high =
          _mm256_load_si256(reinterpret_cast<const __m256i*>(&divisors.limit_high[at]));
      const __m256i product_high = _mm256_add_epi16(
          _mm256_mulhi_epu16(low, inverse_low),
          _mm256_add_epi16(_mm256_mullo_epi16(high, inverse_low),
                           _mm256_mullo_epi16(low, inverse_high)));
      mask |= static_cast<std::uint64_t>(_mm256_cmple_epu16_mask(product_high, limit_high))
              << (16 * part);
    }
    return mask;
  }
};
#endif

}  // namespace

void build_divisor_table(const PrimeTable& table, DivisorTable& divisors) {
  for (std::size_t slot = 0; slot < divisors.inverse.size(); ++slot) {
    const std::uint32_t p =
        slot < TABLE_SLOTS - 1 ? static_cast<std::uint32_t>(table[slot]) : 0;
    if (p % 2 == 0) {
      divisors.inverse[slot] = 1U << 31;
      divisors.limit[slot] = 0;
    } else {
      divisors.inverse[slot] = word_inverse(p);
      divisors.limit[slot] = std::numeric_limits<std::uint32_t>::max() / p;
    }
    divisors.inverse_low[slot] = static_cast<std::uint16_t>(divisors.inverse[slot]);
    divisors.inverse_high[slot] = static_cast<std::uint16_t>(divisors.inverse[slot] >> 16);
    divisors.limit_high[slot] = static_cast<std::uint16_t>(divisors.limit[slot] >> 16);
  }
  for (std::size_t block = 0; block < DIVISOR_BLOCKS; ++block) {
    const auto p = static_cast<std::uint32_t>(table[block * DIVISOR_BLOCK]);
    divisors.first_square[block] = p * p;  // at most 46337^2 < 2^32
  }
  divisors.first_square[DIVISOR_BLOCKS] = std::numeric_limits<std::uint32_t>::max();
}

void build_factor_tables(FactorTables& tables) {
  build_prime_table(tables.primes);
  build_divisor_table(tables.primes, tables.divisors);
  tables.way = runnable_division_ways().ways[0];
}

std::int32_t factorize(const FactorTables& tables, FactorArray primes,
                       FactorArray exponents, std::int32_t value) {
  return factorize_into(tables, primes.first<NUMBER_FACTOR_SLOTS>(),
                        exponents.first<NUMBER_FACTOR_SLOTS>(), value);
}

namespace {

// Trial division by blocks of primes, each block tested by Blocks::hits.
// The arrays' extent is fixed: passed as (pointer, size) pairs they measurably
// slowed the walk below.
template <typename Blocks>
std::int32_t factorize_by_blocks(const FactorTables& tables, NumberFactorArray primes,
                                 NumberFactorArray exponents, std::int32_t value) {
  const DivisorTable& divisors = tables.divisors;
  // The primality test needs what is left odd and above 2: it is tested only
  // when at least the square of a block's first prime.
  static_assert(Blocks::FIRST_PROOF_BLOCK >= 0);
  std::int32_t count = 0;
  const auto emit = [&](std::int32_t prime, std::int32_t exponent) {
    primes[count] = prime;
    exponents[count] = exponent;
    ++count;
  };
  if (value > 1) {
    auto left = static_cast<std::uint32_t>(value);
    // Half of all numbers are even: written in any case, and counted only
    // when there are twos, the entry costs no branch on a coin toss.
    const int twos = std::countr_zero(left);
    primes[0] = 2;
    exponents[0] = twos;
    count = twos > 0 ? 1 : 0;
    left >>= twos;
    // Invariant: left is odd and has no prime factor below the first prime of
    // block. So once that prime's square exceeds left, left is 1 or a prime.
    // A block may test primes beyond the square root of left: such a prime
    // divides left only when it equals left, and is then found as the
    // remainder would have been. The entry after the last block ends the walk
    // at the latest.
    // Blocks::STEP blocks are tested at a time, with one mask for them all.
    static_assert(DIVISOR_BLOCKS % Blocks::STEP == 0);
    bool untested = true;
    for (std::int32_t block = 0; divisors.first_square[block] <= left; block += Blocks::STEP) {
      const std::int32_t first = block * DIVISOR_BLOCK;
      if (auto hits = Blocks::hits(divisors, first, left); hits != 0) {
        // Dividing out one prime of the block leaves the others' hits valid:
        // they are distinct primes.
        // Each candidate is confirmed by the first test of its division
        // loop: the ways that find candidates by half a test leave it to
        // this loop rather than run a loop of their own.
        bool divided = false;
        for (; hits != 0; hits &= hits - 1) {
          const std::int32_t slot = first + std::countr_zero(hits);
          const std::uint32_t inverse = divisors.inverse[slot];
          const std::uint32_t limit = divisors.limit[slot];
          std::int32_t exponent = 0;
          while (left * inverse <= limit) {
            left *= inverse;
            ++exponent;
          }
          if (exponent > 0) {
            emit(tables.primes[slot], exponent);
            divided = true;
          }
        }
        untested |= divided;
      }
      if (block >= Blocks::FIRST_PROOF_BLOCK && untested) {
        untested = false;
        const std::int32_t ahead = std::min(block + Blocks::PROOF_COST, DIVISOR_BLOCKS);
        if (left >= divisors.first_square[ahead] && is_prime_odd(left)) break;
      }
    }
    if (left > 1) emit(static_cast<std::int32_t>(left), 1);
  }
  primes[count] = 0;
  exponents[count] = 0;
  return count;
}

// Each way, compiled with its walk for its instruction set.
template <typename Blocks>
std::int32_t factorize_portably(const FactorTables& tables, NumberFactorArray primes,
                                NumberFactorArray exponents, std::int32_t value) {
  return factorize_by_blocks<Blocks>(tables, primes, exponents, value);
}

#if defined(LCM_HAVE_X86_DISPATCH)
// The copies are flattened, so that the walk and its block test are compiled
// together for the copy's instruction set.
[[gnu::target("avx512f,avx512bw,avx512vl"), gnu::flatten]] std::int32_t factorize_avx512(
    const FactorTables& tables, NumberFactorArray primes, NumberFactorArray exponents,
    std::int32_t value) {
  return factorize_by_blocks<Avx512Blocks>(tables, primes, exponents, value);
}

[[gnu::target("avx2"), gnu::flatten]] std::int32_t factorize_avx2(
    const FactorTables& tables, NumberFactorArray primes, NumberFactorArray exponents,
    std::int32_t value) {
  return factorize_by_blocks<Avx2Blocks>(tables, primes, exponents, value);
}

bool processor_has_avx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl");
}
bool processor_has_avx2() { return __builtin_cpu_supports("avx2"); }
#endif

bool any_processor() { return true; }

// Every way this build has, in the order of choice: the first that the
// processor runs is the program's. The others stay to be compared with it.
using Factorizer = std::int32_t (*)(const FactorTables&, NumberFactorArray, NumberFactorArray,
                                    std::int32_t);
struct Way {
  DivisionWay way;
  bool (*runs_here)();
  Factorizer factorize;
};
constexpr Way WAYS[] = {
#if defined(LCM_HAVE_X86_DISPATCH)
    {DivisionWay::avx512, processor_has_avx512, factorize_avx512},
    {DivisionWay::avx2, processor_has_avx2, factorize_avx2},
#endif
#if defined(LCM_HAVE_SSE2)
    {DivisionWay::sse2, any_processor, factorize_portably<Sse2Blocks>},
#endif
#if defined(LCM_HAVE_VECTOR_EXTENSION)
    {DivisionWay::vector, any_processor, factorize_portably<VectorBlocks>},
#endif
    {DivisionWay::plain, any_processor, factorize_portably<ScalarBlocks>},
};

// The ways by their number; a way this build lacks falls back on the plain
// one.
constexpr std::array<Factorizer, DIVISION_WAY_COUNT> BY_WAY = [] {
  std::array<Factorizer, DIVISION_WAY_COUNT> by_way{};
  by_way.fill(factorize_portably<ScalarBlocks>);
  for (const Way& way : WAYS) by_way[static_cast<std::size_t>(way.way)] = way.factorize;
  return by_way;
}();

}  // namespace

DivisionWays runnable_division_ways() {
  DivisionWays found{};
  for (const Way& way : WAYS) {
    if (way.runs_here()) found.ways[found.count++] = way.way;
  }
  return found;
}

std::int32_t factorize_by(DivisionWay way, const FactorTables& tables, NumberFactorArray primes,
                          NumberFactorArray exponents, std::int32_t value) {
  return BY_WAY[static_cast<std::size_t>(way)](tables, primes, exponents, value);
}

std::int32_t factorize_into(const FactorTables& tables, NumberFactorArray primes,
                            NumberFactorArray exponents, std::int32_t value) {
  return factorize_by(tables.way, tables, primes, exponents, value);
}

}  // namespace lcm
