// SPDX-License-Identifier: MIT
// Writes arith/strong_pseudoprimes.hpp to standard output: every odd composite
// below 2^31 that passes the strong probable-prime test to base 2. It sieves
// the range (128 MiB) and runs the test on every odd composite, with plain
// 64-bit remainders so that it shares no code with the library; about two
// minutes of processor time. Build and run by hand:
//   c++ -std=c++20 -O2 -pthread tools/strong_pseudoprimes.cpp -o spsp
//   ./spsp > arith/strong_pseudoprimes.hpp
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr std::uint64_t LIMIT = std::uint64_t{1} << 31;

std::uint64_t power_mod(std::uint64_t base, std::uint64_t exponent, std::uint64_t n) {
  std::uint64_t result = 1;
  for (base %= n; exponent != 0; exponent >>= 1) {
    if ((exponent & 1U) != 0) result = result * base % n;
    base = base * base % n;
  }
  return result;
}

bool strong_probable_prime_to_two(std::uint64_t n) {
  std::uint64_t odd = n - 1;
  int twos = 0;
  for (; odd % 2 == 0; odd /= 2) ++twos;
  std::uint64_t x = power_mod(2, odd, n);
  if (x == 1 || x == n - 1) return true;
  for (int i = 1; i < twos; ++i) {
    x = x * x % n;
    if (x == n - 1) return true;
  }
  return false;
}

}  // namespace

int main() {
  // Bit i stands for 2i + 1.
  std::vector<bool> composite(LIMIT / 2, false);
  for (std::uint64_t p = 3; p * p < LIMIT; p += 2) {
    if (composite[p / 2]) continue;
    for (std::uint64_t m = p * p; m < LIMIT; m += 2 * p) composite[m / 2] = true;
  }
  constexpr int WORKERS = 2;
  std::vector<std::uint32_t> found[WORKERS];
  std::vector<std::thread> workers;
  for (int w = 0; w < WORKERS; ++w) {
    workers.emplace_back([&, w] {
      for (std::uint64_t n = 9 + 2 * static_cast<std::uint64_t>(w); n < LIMIT; n += 2 * WORKERS) {
        if (composite[n / 2] && strong_probable_prime_to_two(n)) {
          found[w].push_back(static_cast<std::uint32_t>(n));
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  std::vector<std::uint32_t> all;
  for (const auto& part : found) all.insert(all.end(), part.begin(), part.end());
  std::sort(all.begin(), all.end());

  std::printf(
      "// SPDX-License-Identifier: MIT\n"
      "// Every odd composite below 2^31 that passes the strong probable-prime test\n"
      "// to base 2, ascending. Written by tools/strong_pseudoprimes.cpp; do not edit.\n"
      "#pragma once\n\n#include <array>\n#include <cstdint>\n\nnamespace lcm {\n\n"
      "inline constexpr std::array<std::uint32_t, %zu> BASE_TWO_PSEUDOPRIMES = {\n",
      all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    std::printf("%s%u,%s", i % 7 == 0 ? "    " : " ", all[i], i % 7 == 6 ? "\n" : "");
  }
  std::printf("%s};\n\n}  // namespace lcm\n", all.size() % 7 == 0 ? "" : "\n");
}
