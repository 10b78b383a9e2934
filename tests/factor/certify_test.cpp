// SPDX-License-Identifier: MIT
// Proofs of primes above 2^64 with the search for the primes of n - 1,
// each certificate checked by the oracle's own checker (tests/support),
// which shares nothing with the code that builds them; the checker in turn
// shown to refuse certificates with a fault.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "factor/factor.hpp"
#include "primality/certificate.hpp"
#include "support/oracle.hpp"
#include "support/tables.hpp"

namespace lcm {
namespace {

using oracle::number_128;
using oracle::random_prime_128;

std::vector<U128> primes_to_prove() {
  std::vector<U128> primes = {
      number_128("18446744073709551629"),                     // 2^64 + 13, the first
      number_128("170141183460469231731687303715884105727"),  // 2^127 - 1
      number_128("340282366920938463463374607431768211297"),  // the last below 2^128
      // s, 2s + 1 and 4s + 3 all prime: each n - 1 rests on the one
      // before, so the proof of the last takes three links at least.
      number_128("1045862471654414888743906733583378239"),
      number_128("2091724943308829777487813467166756479"),
      number_128("4183449886617659554975626934333512959"),
  };
  std::mt19937_64 random(35);
  for (const int bits : {65, 72, 80, 88, 96, 104, 112, 120, 127, 128}) {
    for (int i = 0; i < 3; ++i) primes.push_back(random_prime_128(random, bits));
  }
  return primes;
}

TEST(Certificate, ProvesPrimesAboveTwoToThe64) {
  for (const U128 n : primes_to_prove()) {
    SCOPED_TRACE(oracle::decimal_128(n));
    Certificate certificate;
    ASSERT_EQ(prove_prime_128(testing::tables(), n, &certificate), ProofVerdict::prime);
    EXPECT_EQ(oracle::check_certificate(certificate, n), "");
  }
}

TEST(Certificate, AChainOfPrimesTakesALinkEach) {
  const U128 last = number_128("4183449886617659554975626934333512959");
  Certificate certificate;
  ASSERT_EQ(prove_prime_128(testing::tables(), last, &certificate), ProofVerdict::prime);
  EXPECT_GE(certificate.links.size(), 3U);
  EXPECT_EQ(oracle::check_certificate(certificate, last), "");
}

TEST(Certificate, CompositesThatPassFermatAreNotProven) {
  // 2^p - 1 for these prime p: composite, yet strong probable primes to
  // base 2; and a Carmichael number, which passes Fermat to every base
  // prime to it.
  std::vector<U128> composites;
  for (const int p : {67, 71, 73, 79, 83, 97, 101, 103, 109, 113}) {
    composites.push_back((U128(1) << p) - U128(1));
  }
  composites.push_back(number_128("11965790734101763924249"));  // 12587227 x 25174453 x 37761679
  for (const U128 n : composites) {
    SCOPED_TRACE(oracle::decimal_128(n));
    Certificate certificate;
    EXPECT_NE(prove_prime_128(testing::tables(), n, &certificate), ProofVerdict::prime);
    // Primes of n - 1 may have links of their own; n has none.
    for (const ProofLink& link : certificate.links) EXPECT_NE(link.n, n);
  }
}

TEST(Certificate, TheCheckerRefusesFaults) {
  // A certificate of the chain's last prime, then one fault at a time.
  const U128 n = number_128("4183449886617659554975626934333512959");
  Certificate good;
  ASSERT_EQ(prove_prime_128(testing::tables(), n, &good), ProofVerdict::prime);
  ASSERT_EQ(oracle::check_certificate(good, n), "");
  const auto last_witness = [](Certificate& c) -> Witness& {
    const ProofLink& link = c.links[c.links.size() - 1];
    return c.witnesses[link.first + link.count - 1];
  };
  struct Fault {
    const char* name;
    void (*apply)(Certificate&, Witness&);
  };
  const Fault faults[] = {
      {"an exponent too high", [](Certificate&, Witness& w) { w.exponent += 1; }},
      {"base 1", [](Certificate&, Witness& w) { w.base = 1; }},
      {"a prime not dividing n - 1", [](Certificate&, Witness& w) { w.prime = w.prime + U128(2); }},
      {"a composite prime", [](Certificate&, Witness& w) { w.prime = U128(9); }},
      {"the last link another number",
       [](Certificate& c, Witness&) { c.links[c.links.size() - 1].n = c.links[c.links.size() - 1].n + U128(2); }},
      {"a link without witnesses", [](Certificate& c, Witness&) { c.links[c.links.size() - 1].count = 0; }},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    Certificate broken;
    broken.links.append(std::span<const ProofLink>(good.links.begin(), good.links.size()));
    broken.witnesses.append(std::span<const Witness>(good.witnesses.begin(), good.witnesses.size()));
    fault.apply(broken, last_witness(broken));
    EXPECT_NE(oracle::check_certificate(broken, n), "");
  }
  Certificate empty;
  EXPECT_NE(oracle::check_certificate(empty, n), "");
}

}  // namespace
}  // namespace lcm
