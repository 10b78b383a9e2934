// SPDX-License-Identifier: MIT
// Judging a list and writing its answer, each form checked against the
// oracle's exact LCM.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/list_answers.hpp"
#include "cli/list_lcm.hpp"
#include "support/memory_streams.hpp"
#include "support/oracle.hpp"
#include "support/tables.hpp"

namespace lcm {
namespace {

TEST(JudgeList, RefusalsInTheirOrder) {
  struct Case {
    ListRead read;
    ListVerdict verdict;
  };
  const ListRead list{ListStatus::list, 1, 2};
  const auto with = [&list](auto change) {
    ListRead read = list;
    change(read);
    return read;
  };
  const Case cases[] = {
      {list, ListVerdict::answer},
      {{ListStatus::list, 1, 1}, ListVerdict::answer},
      {{ListStatus::malformed, 1, 2}, ListVerdict::not_a_list},
      {with([](ListRead& r) { r.status = ListStatus::malformed, r.not_positive = true; }),
       ListVerdict::not_a_list},
      // A sign or zero is named before a number too large, which is named
      // before the count; a zero is refused as any.
      {with([](ListRead& r) { r.not_positive = true; }), ListVerdict::not_positive},
      {with([](ListRead& r) { r.not_positive = r.too_large = true; }), ListVerdict::not_positive},
      {with([](ListRead& r) { r.too_large = true, r.count = LIST_CAP + 1; }),
       ListVerdict::too_large},
      {with([](ListRead& r) { r.count = LIST_CAP + 1; }), ListVerdict::too_long},
      {with([](ListRead& r) { r.count = LIST_CAP; }), ListVerdict::answer},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(judge_list(c.read), c.verdict) << static_cast<int>(c.verdict) << " " << c.read.count;
  }
  EXPECT_EQ(list_refusal_text(ListVerdict::too_long), "Please use lists of at most 100000 numbers\n");
  EXPECT_EQ(list_refusal_text(ListVerdict::too_large),
            "Please use numbers no larger than 340282366920938463463374607431768211455\n");
  EXPECT_EQ(list_refusal_text(ListVerdict::not_a_list),
            "Please input whole numbers separated by commas, such as 12,18\n");
}

std::string answer(std::vector<U128> numbers, ListStyle style) {
  testing::MemorySink sink;
  {
    Writer out(testing::sink_of(sink));
    ListWork work;
    write_list_reply(out, testing::tables(), style, numbers, work);
    flush(out);
  }
  return sink.written;
}

// Random lists of every length and size of number (128-bit ones now and
// then): the line names the list and states its LCM in the form asked for,
// a number unless prime powers are asked for; terse, the LCM alone.
TEST(WriteListAnswer, EachFormStatesTheLcm) {
  std::mt19937_64 random(36);
  for (int round = 0; round < 200; ++round) {
    std::vector<U128> numbers(1 + round % 6);
    for (U128& n : numbers) {
      n = U128(1 + (random() >> (random() % 64)));
      if (random() % 7 == 0) n = U128(random() >> (random() % 64), random()) | U128(1);
    }
    if (round % 3 == 0) numbers.resize(2, U128(12));
    std::string name = "LCM(";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      name.append(i > 0 ? "," : "").append(oracle::decimal_128(numbers[i]));
    }
    name += ")=";
    for (const AnswerForm form : {AnswerForm::number, AnswerForm::factors}) {
      const auto text = form == AnswerForm::number ? oracle::LcmText::number
                                                   : oracle::LcmText::prime_powers;
      const std::string line = answer(numbers, {form});
      ASSERT_TRUE(line.starts_with(name) && line.ends_with("\n")) << line;
      const std::string_view lcm(line.data() + name.size(), line.size() - name.size() - 1);
      EXPECT_EQ(oracle::check_list_lcm_text(lcm, text, numbers), "") << line;
      EXPECT_EQ(answer(numbers, {form, false, true}), std::string(lcm) + "\n");
    }
  }
}

// The clocks of the test below: one that never moves, so that every number
// below 2^64 factorises in no time, and one that moves a second a reading,
// so that factorising stops at the first look.
std::uint64_t frozen_clock() { return 0; }
std::uint64_t racing_clock() {
  static std::uint64_t now = 0;
  return now += 1000000000;
}

// A list long enough for factorising to be tried (copies of one 128-bit
// number, which count towards its length and go), its 64-bit numbers
// sharing factors: the same LCM whether all of them, some or none are
// factorised first.
TEST(WriteListAnswer, TheNumberIsTheSameHoweverManyAreFactorised) {
  std::vector<U128> numbers(400, U128(0x8000000000000000, 0x1D));
  std::mt19937_64 random(41);
  const std::uint64_t shared[] = {1000000007, 4294967291, 65537, 999999999989};
  for (int i = 0; i < 48; ++i) {
    const std::uint64_t factor = shared[random() % 4];
    numbers.push_back(U128(factor * (1 + random() % 1000000)));
  }
  numbers.push_back(U128(shared[0] * shared[1]));
  ASSERT_GE(gcd_pass_ns(numbers), CHEAPEST_FACTOR_NS);
  const std::string expected = oracle::lcm_decimal(numbers) + "\n";
  for (const auto clock : {frozen_clock, racing_clock}) {
    testing::MemorySink sink;
    {
      Writer out(testing::sink_of(sink));
      ListWork work;
      work.clock_ns = clock;
      write_list_reply(out, testing::tables(), {AnswerForm::number, false, true}, numbers, work);
      flush(out);
    }
    EXPECT_EQ(sink.written, expected);
  }
}

// A long list's numbers factorised by helper threads where processors are
// spare: the prime powers of one thread's answer, each processor given back.
TEST(WriteListAnswer, ALongListSharedByHelpersHasTheSamePrimePowers) {
  std::mt19937_64 random(44);
  std::vector<U128> numbers;
  for (int i = 0; i < 700; ++i) {
    const int bits = i % 50 == 0 ? 100 : 20 + static_cast<int>(random() % 44);
    numbers.push_back(oracle::random_prime_128(random, bits / 2) *
                      oracle::random_prime_128(random, bits - bits / 2));
  }
  for (const std::size_t length : {std::size_t{31}, std::size_t{32}, numbers.size()}) {
    const std::vector<U128> list(numbers.begin(), numbers.begin() + static_cast<long>(length));
    const std::string alone = answer(list, {AnswerForm::factors, false, true});
    ASSERT_EQ(oracle::check_list_lcm_text(alone.substr(0, alone.size() - 1),
                                          oracle::LcmText::prime_powers, list),
              "")
        << length;
    for (const int processors : {1, 6}) {
      testing::MemorySink sink;
      Spare spare(processors);
      {
        Writer out(testing::sink_of(sink));
        ListWork work;
        work.spare = &spare;
        write_list_reply(out, testing::tables(), {AnswerForm::factors, false, true}, list, work);
        flush(out);
      }
      EXPECT_EQ(sink.written, alone) << length << " numbers, " << processors;
      EXPECT_EQ(spare.count.load(), processors);
    }
  }
}

// The work shown, on lists with 1, primes, duplicates and 64-bit numbers:
// each line against the oracle, the form asked for changing nothing.
TEST(WriteListExplanation, EachLineStatesItsPart) {
  const std::vector<std::vector<U128>> lists = {
      {12, 18, 30},
      {1, 65537},
      {12, 12, 18},
      {18446744073709551615U, 18446744073709551557U, 2},
      {1, 1},
      {12},
      {U128(1, 0), U128_MAX, U128(1ULL << 63, 11), 6}};
  for (const std::vector<U128>& numbers : lists) {
    const std::string block = answer(numbers, {AnswerForm::number, true});
    EXPECT_EQ(answer(numbers, {AnswerForm::factors, true}), block);
    std::size_t at = 0;
    for (const U128 n : numbers) {
      const std::size_t end = block.find('\n', at);
      const std::string prefix = oracle::decimal_128(n) + " = ";
      ASSERT_EQ(block.substr(at, prefix.size()), prefix) << block;
      const U128 one[] = {n};
      EXPECT_EQ(oracle::check_list_lcm_text(block.substr(at + prefix.size(), end - at - prefix.size()),
                                            oracle::LcmText::prime_powers, one),
                "")
          << block;
      at = end + 1;
    }
    const std::string last = block.substr(at, block.size() - at - 1);
    const std::size_t first_equals = last.find(") = ") + 4;
    const std::size_t second_equals = last.find(" = ", first_equals);
    ASSERT_NE(second_equals, std::string::npos) << block;
    EXPECT_EQ(oracle::check_list_lcm_text(last.substr(first_equals, second_equals - first_equals),
                                          oracle::LcmText::prime_powers, numbers),
              "")
        << block;
    EXPECT_EQ(last.substr(second_equals + 3), oracle::lcm_decimal(numbers)) << block;
  }
}

}  // namespace
}  // namespace lcm
