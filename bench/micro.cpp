// SPDX-License-Identifier: MIT
// Micro-benchmarks of the arithmetic core and of printing an answer.
//
// The per-number benchmarks walk over at least 2^20 distinct values drawn
// uniformly: a short repeating set would let the branch predictor learn the
// walk and flatter trial division.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "arith/arith.hpp"
#include "arith/primality.hpp"
#include "cli/list_lcm.hpp"
#include "decimal/decimal.hpp"
#include "decimal/limbs.hpp"
#include "dialogue/pair_reader.hpp"
#include "dialogue/printer.hpp"
#include "dialogue/streams.hpp"
#include "factor/seams_for_tests.hpp"
#include "primality/certificate.hpp"
#include "primality/primality.hpp"
#include "support/oracle.hpp"
#include "support/tables.hpp"

namespace {

using namespace lcm;
using testing::tables;

constexpr std::size_t MANY = std::size_t{1} << 20;

// Returns: count distinct values from 1 to top, uniformly drawn, in random
// order, each accepted by keep.
template <typename Keep>
std::vector<std::int32_t> distinct_values(std::int32_t top, std::size_t count, Keep keep) {
  std::mt19937 random(20261215);
  std::uniform_int_distribution<std::int32_t> draw(1, top);
  std::vector<std::int32_t> values;
  while (values.size() < count) {
    while (values.size() < count + count / 64) {
      const std::int32_t v = draw(random);
      if (keep(v)) values.push_back(v);
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
  }
  std::shuffle(values.begin(), values.end(), random);
  values.resize(count);
  return values;
}

std::vector<std::int32_t> distinct_values(std::int32_t top, std::size_t count) {
  return distinct_values(top, count, [](std::int32_t) { return true; });
}

void BM_build_prime_table(benchmark::State& state) {
  PrimeTable table;
  for (auto _ : state) {
    build_prime_table(table);
    benchmark::DoNotOptimize(table.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_build_prime_table);

// Distinct numbers spread uniformly over 31 bits, drawn once for the
// benchmarks that share them.
const std::vector<std::int32_t>& uniform_values() {
  static const std::vector<std::int32_t> values = distinct_values(INT32_MAX, MANY);
  return values;
}

// Pairs of distinct uniform 31-bit numbers, which the guard nearly always
// refuses.
void BM_direct_lcm_uniform31(benchmark::State& state) {
  const auto& values = uniform_values();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(direct_lcm(values[i], values[i ^ 1]));
    i = (i + 1) & (values.size() - 1);
  }
}
BENCHMARK(BM_direct_lcm_uniform31);

// Pairs of numbers up to the advertised limit: the guarded direct answer.
void BM_direct_lcm(benchmark::State& state) {
  const auto values = distinct_values(INPUT_LIMIT, 1 << 15);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(direct_lcm(values[i], values[i ^ 1]));
    i = (i + 1) & (values.size() - 1);
  }
}
BENCHMARK(BM_direct_lcm);

void BM_factorize(benchmark::State& state) {
  const auto value = static_cast<std::int32_t>(state.range(0));
  FactorList list;
  for (auto _ : state) {
    benchmark::DoNotOptimize(factorize(tables(), list.primes, list.exponents, value));
    benchmark::ClobberMemory();
  }
}
// A small number, the largest prime below 2^31, and two primes near 46340.
BENCHMARK(BM_factorize)->Arg(360)->Arg(2147483647)->Arg(46309 * 46327);

// factorize per number by the given way, over values (a power of two of
// them).
void factorize_each(benchmark::State& state, DivisionWay way,
                    const std::vector<std::int32_t>& values) {
  const FactorTables& by_way = testing::tables_for(way);
  FactorList list;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(factorize(by_way, list.primes, list.exponents, values[i]));
    i = (i + 1) & (values.size() - 1);
  }
}

// Distinct primes from 2^30 to 2^31, drawn once for every way: they take
// the oracle's trial division seconds to find, which each way's run would
// otherwise repeat.
const std::vector<std::int32_t>& large_primes() {
  static const std::vector<std::int32_t> values = distinct_values(INT32_MAX, MANY, [](std::int32_t v) {
    return v >= (1 << 30) && oracle::is_prime(v);
  });
  return values;
}

// Over distinct numbers spread uniformly over 31 bits, by each way (main
// registers one run per way that this processor runs).
void BM_factorize_uniform(benchmark::State& state, DivisionWay way) {
  factorize_each(state, way, uniform_values());
}

// Over distinct primes from 2^30 to 2^31: the walk's worst case, cut short
// only by the primality test.
void BM_factorize_primes(benchmark::State& state, DivisionWay way) {
  factorize_each(state, way, large_primes());
}

// The primality test on distinct primes (its worst case: the powers run to
// the end, and the list of pseudoprimes is searched), which trial division
// calls on large remainders.
void BM_prime_test_on_primes(benchmark::State& state) {
  const auto primes = distinct_values(INT32_MAX, MANY, [](std::int32_t v) {
    return v > 61 && v % 2 == 1 && oracle::is_prime(v);
  });
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(is_prime_odd(static_cast<std::uint32_t>(primes[i])));
    i = (i + 1) & (primes.size() - 1);
  }
}
BENCHMARK(BM_prime_test_on_primes);

// merge_lcm per pair of distinct uniform 31-bit numbers.
void BM_merge_lcm(benchmark::State& state) {
  const auto values = distinct_values(INT32_MAX, 2 * MANY);
  FactorList list;
  std::size_t i = 0;
  for (auto _ : state) {
    merge_lcm(values[i], values[i + 1], tables(), list.primes, list.exponents);
    benchmark::DoNotOptimize(list.primes.data());
    i = (i + 2) & (values.size() - 1);
  }
}
BENCHMARK(BM_merge_lcm);

int discard(void*, std::span<const char>) { return 0; }

// Printing one factorised answer line, for LCMs of distinct uniform pairs
// (factorised beforehand). Each answer is copied into the printed list first,
// a few dozen bytes: whole lists for every line would take gigabytes.
void BM_print_factorization(benchmark::State& state) {
  constexpr std::size_t LINES = 1 << 16;
  constexpr std::size_t SLOTS = 2 * MOST_DISTINCT_PRIMES + 1;
  const auto values = distinct_values(INT32_MAX, 2 * LINES);
  std::vector<std::array<std::int32_t, 2 * SLOTS>> answers(LINES);
  FactorList list;
  for (std::size_t line = 0; line < LINES; ++line) {
    merge_lcm(values[2 * line], values[2 * line + 1], tables(),
              list.primes, list.exponents);
    std::copy_n(list.primes.begin(), SLOTS, answers[line].begin());
    std::copy_n(list.exponents.begin(), SLOTS, answers[line].begin() + SLOTS);
  }
  Writer out{ByteSink{discard, nullptr}};
  std::size_t line = 0;
  for (auto _ : state) {
    std::copy_n(answers[line].begin(), SLOTS, list.primes.begin());
    std::copy_n(answers[line].begin() + SLOTS, SLOTS, list.exponents.begin());
    print_factorization(out, list.primes, list.exponents);
    line = (line + 1) & (LINES - 1);
  }
  benchmark::DoNotOptimize(out.length);
}
BENCHMARK(BM_print_factorization);

// Printing one answer line that names its pair, LCM(a,b)=2^4 x 3 x 5^5, for
// the same factorised answers.
void BM_print_factor_line(benchmark::State& state) {
  constexpr std::size_t LINES = 1 << 16;
  constexpr std::size_t SLOTS = 2 * MOST_DISTINCT_PRIMES + 1;
  const auto values = distinct_values(INT32_MAX, 2 * LINES);
  std::vector<std::array<std::int32_t, 2 * SLOTS>> answers(LINES);
  FactorList list;
  for (std::size_t line = 0; line < LINES; ++line) {
    merge_lcm(values[2 * line], values[2 * line + 1], tables(), list.primes, list.exponents);
    std::copy_n(list.primes.begin(), SLOTS, answers[line].begin());
    std::copy_n(list.exponents.begin(), SLOTS, answers[line].begin() + SLOTS);
  }
  Writer out{ByteSink{discard, nullptr}};
  std::size_t line = 0;
  for (auto _ : state) {
    std::copy_n(answers[line].begin(), SLOTS, list.primes.begin());
    std::copy_n(answers[line].begin() + SLOTS, SLOTS, list.exponents.begin());
    print_factor_line(out, values[2 * line], values[2 * line + 1], list.primes, list.exponents);
    line = (line + 1) & (LINES - 1);
  }
  benchmark::DoNotOptimize(out.length);
}
BENCHMARK(BM_print_factor_line);

// Reading one pair of distinct uniform 31-bit numbers, "a,b" and a line end,
// from text in memory handed out in blocks as standard input is.
void BM_read_pair(benchmark::State& state) {
  const auto values = distinct_values(INT32_MAX, 2 * MANY);
  std::string text;
  for (std::size_t i = 0; i < values.size(); i += 2) {
    text += std::to_string(values[i]) + "," + std::to_string(values[i + 1]) + "\n";
  }
  TextSource source{text};
  auto in = std::make_unique<Reader>(source_of_text(source));
  for (auto _ : state) {
    PairRead read = read_pair(*in);
    if (read.status != PairStatus::pair) {  // the text is used up: start again
      state.PauseTiming();
      source.position = 0;
      in = std::make_unique<Reader>(source_of_text(source));
      state.ResumeTiming();
      read = read_pair(*in);
    }
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_read_pair);

// Printing one direct answer line, LCM(a,b)=n, for pairs up to the limit.
void BM_print_numeric_answer(benchmark::State& state) {
  const auto values = distinct_values(INPUT_LIMIT, 1 << 15);
  Writer out{ByteSink{discard, nullptr}};
  std::size_t i = 0;
  for (auto _ : state) {
    print_numeric_answer(out, values[i], values[i ^ 1], values[i] * 40000 + values[i ^ 1]);
    i = (i + 1) & (values.size() - 1);
  }
  benchmark::DoNotOptimize(out.length);
}
BENCHMARK(BM_print_numeric_answer);

// 64-bit factorisation per number, over 2^16 distinct values of a class
// (drawn once, with the program's own primality test where a class needs
// primes: these are timings, not checks).
constexpr std::size_t WIDE_VALUES = std::size_t{1} << 16;

template <typename Draw>
std::vector<std::uint64_t> distinct_wide(Draw draw) {
  std::vector<std::uint64_t> values;
  values.reserve(WIDE_VALUES);
  while (values.size() < WIDE_VALUES) {
    values.push_back(draw());
    if (values.size() == WIDE_VALUES) {
      std::sort(values.begin(), values.end());
      values.erase(std::unique(values.begin(), values.end()), values.end());
    }
  }
  std::shuffle(values.begin(), values.end(), std::mt19937_64(3));
  return values;
}

std::uint64_t prime_between(std::mt19937_64& random, std::uint64_t low, std::uint64_t high) {
  for (;;) {
    const std::uint64_t n = (low + random() % (high - low)) | 1;
    if (is_prime_wide(n)) return n;
  }
}

void factorize_wide_each(benchmark::State& state, const std::vector<std::uint64_t>& values) {
  WideFactors factors;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(factorize_wide(tables(), factors, values[i]));
    i = (i + 1) & (values.size() - 1);
  }
}

void BM_factorize_wide_uniform64(benchmark::State& state) {
  std::mt19937_64 random(1);
  factorize_wide_each(state, distinct_wide([&] { return random() | (std::uint64_t{1} << 63); }));
}
BENCHMARK(BM_factorize_wide_uniform64);

void BM_factorize_wide_semiprimes(benchmark::State& state) {
  std::mt19937_64 random(2);
  factorize_wide_each(state, distinct_wide([&] {
                        return prime_between(random, std::uint64_t{1} << 31, std::uint64_t{1} << 32) *
                               prime_between(random, std::uint64_t{1} << 31, std::uint64_t{1} << 32);
                      }));
}
BENCHMARK(BM_factorize_wide_semiprimes);

void BM_factorize_wide_primes64(benchmark::State& state) {
  std::mt19937_64 random(3);
  factorize_wide_each(state, distinct_wide([&] {
                        return prime_between(random, std::uint64_t{1} << 63, UINT64_MAX);
                      }));
}
BENCHMARK(BM_factorize_wide_primes64);

void BM_factorize_wide_uniform40(benchmark::State& state) {
  std::mt19937_64 random(4);
  factorize_wide_each(state, distinct_wide([&] {
                        return (std::uint64_t{1} << 32) + random() % (std::uint64_t{255} << 32);
                      }));
}
BENCHMARK(BM_factorize_wide_uniform40);

// 128-bit factorisation per number, over a few distinct values of a class
// (each takes milliseconds, so a short set already spans many runs), and
// its stages alone: the curves on the p40 class, the certificate of an
// 88-bit prime, the sieve on products of two 64-bit primes.
U128 prime_128_between(std::mt19937_64& random, int low_bits, int high_bits) {
  for (;;) {
    const int bits = low_bits + static_cast<int>(random() % static_cast<std::uint64_t>(
                                    high_bits - low_bits + 1));
    U128 n(random(), random() | 1);
    n = n >> (128 - bits);
    n = n | (U128(1) << (bits - 1));
    n = n | U128(1);
    if (is_probable_prime_128(n)) return n;
  }
}

std::vector<U128> values_128(std::size_t count, std::uint64_t seed, int low_bits, int high_bits,
                             int other_bits) {
  std::mt19937_64 random(seed);
  std::vector<U128> values;
  while (values.size() < count) {
    const U128 p = prime_128_between(random, low_bits, high_bits);
    values.push_back(other_bits == 0 ? p : p * prime_128_between(random, other_bits, other_bits));
  }
  return values;
}

void factorize_128_each(benchmark::State& state, const std::vector<U128>& values) {
  WideFactors factors;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(factorize_wide(tables(), factors, values[i]));
    i = (i + 1) % values.size();
  }
}

void BM_factorize_128_uniform128(benchmark::State& state) {
  std::mt19937_64 random(5);
  std::vector<U128> values;
  for (int i = 0; i < 64; ++i) values.push_back(U128(random() | (std::uint64_t{1} << 63), random()));
  factorize_128_each(state, values);
}
BENCHMARK(BM_factorize_128_uniform128)->Unit(benchmark::kMillisecond);

void BM_factorize_128_p40(benchmark::State& state) {
  factorize_128_each(state, values_128(64, 6, 38, 40, 88));
}
BENCHMARK(BM_factorize_128_p40)->Unit(benchmark::kMillisecond);

void BM_factorize_128_p48(benchmark::State& state) {
  factorize_128_each(state, values_128(32, 7, 46, 48, 80));
}
BENCHMARK(BM_factorize_128_p48)->Unit(benchmark::kMillisecond);

void BM_factorize_128_semiprimes(benchmark::State& state) {
  factorize_128_each(state, values_128(16, 8, 64, 64, 64));
}
BENCHMARK(BM_factorize_128_semiprimes)->Unit(benchmark::kMillisecond);

void BM_curves_128_p40(benchmark::State& state) {
  const std::vector<U128> values = values_128(64, 6, 38, 40, 88);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ecm_factor_128(values[i], 45));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_curves_128_p40)->Unit(benchmark::kMillisecond);

void BM_certificate_128(benchmark::State& state) {
  const std::vector<U128> values = values_128(64, 9, 88, 88, 0);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(prove_prime_128(tables(), values[i]));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_certificate_128)->Unit(benchmark::kMicrosecond);

void BM_sieve_128_semiprimes(benchmark::State& state) {
  const std::vector<U128> values = values_128(16, 8, 64, 64, 64);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(siqs_factor(values[i]));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_sieve_128_semiprimes)->Unit(benchmark::kMillisecond);

// The sieve alone on balanced semiprimes of the argument's bits, the sizes
// where its table of parameters has rows: what its tunables are set by.
void BM_sieve_semiprimes(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  const std::vector<U128> values = values_128(8, 80 + static_cast<std::uint64_t>(bits), bits / 2,
                                              bits / 2, bits - bits / 2);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(siqs_factor(values[i]));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_sieve_semiprimes)->Arg(80)->Arg(96)->Arg(112)->Arg(128)->Unit(benchmark::kMillisecond);

// The decimal form of the LCM of as many numbers as the argument, drawn
// uniformly below 2^64 (10,000 make about 150,000 digits), its factorisation
// made beforehand. Twice the numbers should take about three times as long,
// not four.
void BM_decimal_of_a_list_lcm(benchmark::State& state) {
  std::mt19937_64 random(5);
  Buffer<PrimePower> lcm;
  WideFactors factors;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    const std::size_t count = factorize_wide(tables(), factors, random());
    lcm.append(std::span(factors).first(count));
  }
  reduce_to_lcm(lcm);
  std::size_t digits = 0;
  for (auto _ : state) {
    digits = decimal_of_product(lcm).size();
    benchmark::DoNotOptimize(digits);
  }
  state.counters["digits"] = static_cast<double>(digits);
}
BENCHMARK(BM_decimal_of_a_list_lcm)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

// The LCM of a list by gcds, without factoring: as many uniform 128-bit
// numbers as the argument (the tunables of decimal/lcm_by_gcd.cpp), and
// products of two 64-bit primes from a pool of 64, so that most numbers
// share a word with others.
void BM_decimal_of_lcm(benchmark::State& state) {
  std::mt19937_64 random(8);
  std::vector<U128> numbers;
  for (std::int64_t i = 0; i < state.range(0); ++i) numbers.push_back(U128(random() | (1ULL << 63), random()));
  std::size_t digits = 0;
  for (auto _ : state) {
    digits = decimal_of_lcm(numbers).size();
    benchmark::DoNotOptimize(digits);
  }
  state.counters["digits"] = static_cast<double>(digits);
}
BENCHMARK(BM_decimal_of_lcm)->Arg(2)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_decimal_of_lcm_shared(benchmark::State& state) {
  std::mt19937_64 random(9);
  std::vector<std::uint64_t> pool;
  for (int i = 0; i < 64; ++i) pool.push_back(prime_between(random, std::uint64_t{1} << 63, UINT64_MAX));
  std::vector<U128> numbers;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    numbers.push_back(U128(pool[random() % pool.size()]) * U128(pool[random() % pool.size()]));
  }
  std::size_t digits = 0;
  for (auto _ : state) {
    digits = decimal_of_lcm(numbers).size();
    benchmark::DoNotOptimize(digits);
  }
  state.counters["digits"] = static_cast<double>(digits);
}
BENCHMARK(BM_decimal_of_lcm_shared)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The decimal form of a product of distinct 64-bit primes with about as many
// digits as the argument (a prime below 2^64 has about 19), from 10^2 to
// 4 * 10^6: the whole tree of products and the writing of the digits.
void BM_decimal_of_digits(benchmark::State& state) {
  std::mt19937_64 random(6);
  std::vector<PrimePower> primes;
  const auto count = static_cast<std::size_t>(state.range(0) / 19);
  for (std::size_t i = 0; i < count; ++i) {
    primes.push_back({prime_between(random, std::uint64_t{1} << 63, UINT64_MAX), 1});
  }
  std::sort(primes.begin(), primes.end(),
            [](const PrimePower& a, const PrimePower& b) { return a.prime < b.prime; });
  std::size_t digits = 0;
  for (auto _ : state) {
    digits = decimal_of_product(primes).size();
    benchmark::DoNotOptimize(digits);
  }
  state.counters["digits"] = static_cast<double>(digits);
}
BENCHMARK(BM_decimal_of_digits)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(4000000)
    ->Unit(benchmark::kMicrosecond);

// One product of two numbers of the argument's limbs (9 digits each), by
// each method (the transforms by the way this processor runs, and by the
// portable way): where their times cross are TRANSFORM_FROM_AVX2 and
// TRANSFORM_FROM_PORTABLE.
void BM_multiply(benchmark::State& state, Multiplication method, bool portable = false) {
  std::mt19937_64 random(7);
  const auto limbs = static_cast<std::size_t>(state.range(0));
  Limbs a;
  Limbs b;
  for (std::size_t i = 0; i < limbs; ++i) {
    a.push_back(static_cast<std::uint32_t>(random() % LIMB_BASE));
    b.push_back(static_cast<std::uint32_t>(random() % LIMB_BASE));
  }
  a.back() = b.back() = 1;
  TransformTables tables;
  prepare_transforms(tables, 2);
  if (portable) tables.way = TransformWay::portable;
  for (auto _ : state) {
    benchmark::DoNotOptimize(multiply(a, b, tables, method).size());
  }
}
BENCHMARK_CAPTURE(BM_multiply, schoolbook, Multiplication::schoolbook)
    ->RangeMultiplier(2)->Range(16, 512);
BENCHMARK_CAPTURE(BM_multiply, transform, Multiplication::transform)
    ->RangeMultiplier(2)->Range(64, 1 << 18);
BENCHMARK_CAPTURE(BM_multiply, transform_portable, Multiplication::transform, true)
    ->RangeMultiplier(2)->Range(64, 1 << 18);

}  // namespace

int main(int argc, char** argv) {
  const DivisionWays ways = runnable_division_ways();
  for (std::size_t i = 0; i < ways.count; ++i) {
    const std::string name(DIVISION_WAY_NAMES[static_cast<std::size_t>(ways.ways[i])]);
    benchmark::RegisterBenchmark(("BM_factorize_uniform/" + name).c_str(), BM_factorize_uniform,
                                 ways.ways[i]);
    benchmark::RegisterBenchmark(("BM_factorize_primes/" + name).c_str(), BM_factorize_primes,
                                 ways.ways[i]);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
