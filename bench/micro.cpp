// SPDX-License-Identifier: MIT
// Micro-benchmarks of the arithmetic core.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "arith/arith.hpp"
#include "support/tables.hpp"

namespace {

using namespace lcm;
using testing::tables;

void BM_build_prime_table(benchmark::State& state) {
  PrimeTable table;
  for (auto _ : state) {
    build_prime_table(table);
    benchmark::DoNotOptimize(table.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_build_prime_table);

std::vector<std::int32_t> uniform_values(std::int32_t top, std::size_t count) {
  std::mt19937 random(20261215);
  std::uniform_int_distribution<std::int32_t> draw(1, top);
  std::vector<std::int32_t> values(count);
  for (auto& v : values) v = draw(random);
  return values;
}

void BM_direct_lcm(benchmark::State& state) {
  const auto values = uniform_values(INPUT_LIMIT, 1 << 12);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(direct_lcm(values[i], values[i + 1]));
    i = (i + 2) & (values.size() - 1);
  }
}
BENCHMARK(BM_direct_lcm);

void BM_factorize(benchmark::State& state) {
  const auto value = static_cast<std::int32_t>(state.range(0));
  FactorList list;
  for (auto _ : state) {
    benchmark::DoNotOptimize(factorize(tables().primes, tables().divisors, list.primes, list.exponents, value));
    benchmark::ClobberMemory();
  }
}
// A small number, the largest prime below 2^31, and two primes near 46340.
BENCHMARK(BM_factorize)->Arg(360)->Arg(2147483647)->Arg(46309 * 46327);

void BM_factorize_uniform(benchmark::State& state) {
  const auto values = uniform_values(2147483647, 1 << 12);
  FactorList list;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(factorize(tables().primes, tables().divisors, list.primes, list.exponents, values[i]));
    i = (i + 1) & (values.size() - 1);
  }
}
BENCHMARK(BM_factorize_uniform);

void BM_merge_lcm(benchmark::State& state) {
  const auto values = uniform_values(2147483647, 1 << 12);
  FactorList list;
  std::size_t i = 0;
  for (auto _ : state) {
    merge_lcm(values[i], values[i + 1], tables().primes, tables().divisors, list.primes, list.exponents);
    benchmark::DoNotOptimize(list.primes.data());
    i = (i + 2) & (values.size() - 1);
  }
}
BENCHMARK(BM_merge_lcm);

}  // namespace

BENCHMARK_MAIN();
