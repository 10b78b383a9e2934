// SPDX-License-Identifier: MIT
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dialogue/answers.hpp"
#include "support/memory_streams.hpp"
#include "support/oracle.hpp"
#include "support/tables.hpp"

namespace lcm {
namespace {

TEST(Judge, ZerosThenSignsThenRange) {
  struct Case {
    PairStatus status;
    std::int64_t first, second;
    bool zeros_end;
    Verdict expected;
  };
  constexpr std::int64_t CAP = NUMBER_CAP;
  const Case cases[] = {
      {PairStatus::pair, 12, 18, true, Verdict::answer},
      {PairStatus::pair, 1, 2147483647, false, Verdict::answer},
      {PairStatus::pair, 0, 0, true, Verdict::end},
      {PairStatus::pair, 0, 0, false, Verdict::not_positive},
      {PairStatus::pair, 0, 5, true, Verdict::not_positive},
      {PairStatus::pair, 5, -1, true, Verdict::not_positive},
      {PairStatus::pair, -CAP, CAP, true, Verdict::not_positive},
      {PairStatus::pair, 2147483648, 5, true, Verdict::too_large},
      {PairStatus::pair, 5, CAP, true, Verdict::too_large},
      {PairStatus::malformed, 0, 0, true, Verdict::not_a_pair},
      {PairStatus::malformed, 0, 0, false, Verdict::not_a_pair},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(judge({c.status, c.first, c.second, 1}, c.zeros_end), c.expected)
        << c.first << "," << c.second;
  }
  EXPECT_EQ(refusal_text(Verdict::not_a_pair), NOT_A_PAIR);
  EXPECT_EQ(refusal_text(Verdict::not_positive), NOT_POSITIVE);
  EXPECT_EQ(refusal_text(Verdict::too_large), TOO_LARGE);
}

TEST(DecideAnswer, NumberOrFactorisationByForm) {
  struct Case {
    std::int32_t a, b;
    AnswerForm form;
    bool as_number;
  };
  const Case cases[] = {
      {12, 18, AnswerForm::guarded, true},          {46340, 46339, AnswerForm::guarded, false},
      {46340, 46339, AnswerForm::number, true},     {12, 18, AnswerForm::factors, false},
      {2147483647, 2147483646, AnswerForm::number, true},
      {1, 1, AnswerForm::factors, false},
  };
  FactorList result;
  for (const Case& c : cases) {
    const Answer answer = decide_answer(testing::tables(), result, c.form, c.a, c.b);
    const std::int64_t truth = std::lcm(std::int64_t{c.a}, std::int64_t{c.b});
    EXPECT_EQ(answer.factors, &result);
    if (c.as_number) {
      EXPECT_EQ(answer.number, truth) << c.a << "," << c.b;
    } else {
      EXPECT_EQ(answer.number, 0) << c.a << "," << c.b;
      EXPECT_EQ(oracle::check_factorization(result.primes, result.exponents,
                                            oracle::length_of(result.primes), truth),
                "")
          << c.a << "," << c.b;
    }
  }
}

class WriteAnswer : public ::testing::Test {
 protected:
  std::string written(AnswerForm form, Layout layout, std::int32_t a, std::int32_t b) {
    testing::MemorySink sink;
    auto out = std::make_unique<Writer>(testing::sink_of(sink));
    write_answer(*out, layout, a, b, decide_answer(testing::tables(), result_, form, a, b));
    flush(*out);
    return sink.written;
  }

  FactorList result_;
};

TEST_F(WriteAnswer, EachFormInEachLayout) {
  struct Case {
    std::int32_t a, b;
    AnswerForm form;
    std::string_view dialogue, line;
  };
  const Case cases[] = {
      {12, 18, AnswerForm::guarded, "LCM(12,18)=36\n\n", "LCM(12,18)=36\n"},
      {3, 50000, AnswerForm::guarded, "2^4 x 3 x 5^5\n\n", "LCM(3,50000)=2^4 x 3 x 5^5\n"},
      {12, 18, AnswerForm::factors, "2^2 x 3^2\n\n", "LCM(12,18)=2^2 x 3^2\n"},
      {1, 1, AnswerForm::factors, "1\n\n", "LCM(1,1)=1\n"},
      {1, 1, AnswerForm::guarded, "LCM(1,1)=1\n\n", "LCM(1,1)=1\n"},
      {3, 50000, AnswerForm::number, "LCM(3,50000)=150000\n\n", "LCM(3,50000)=150000\n"},
      {2147483647, 2147483646, AnswerForm::number,
       "LCM(2147483647,2147483646)=4611686011984936962\n\n",
       "LCM(2147483647,2147483646)=4611686011984936962\n"},
      {46340, 46339, AnswerForm::guarded, "2^2 x 5 x 7 x 149 x 311 x 331\n\n",
       "LCM(46340,46339)=2^2 x 5 x 7 x 149 x 311 x 331\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(written(c.form, Layout::dialogue, c.a, c.b), c.dialogue);
    EXPECT_EQ(written(c.form, Layout::line, c.a, c.b), c.line);
  }
}

// Every line names its pair and states its LCM exactly, in the form asked
// for: the guard of the direct answer, computed apart in 64 bits, decides
// the guarded form.
TEST_F(WriteAnswer, AnswerLinesStateTheLcmInTheirForm) {
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs = {
      {1, 1}, {1, 2147483647}, {2147483647, 2147483647}, {2147483647, 2147483646},
      {46340, 3}, {46339, 46338}, {65536, 65537}, {223092870, 2147483629}};
  std::mt19937 random(16);
  std::uniform_int_distribution<std::int32_t> wide(1, 2147483647);
  std::uniform_int_distribution<std::int32_t> narrow(1, 46340);
  for (int i = 0; i < 3000; ++i) {
    pairs.emplace_back(wide(random), wide(random));
    pairs.emplace_back(narrow(random), narrow(random));
    pairs.emplace_back(narrow(random), wide(random));
  }
  for (const auto& [a, b] : pairs) {
    const std::string prefix = "LCM(" + std::to_string(a) + "," + std::to_string(b) + ")=";
    const bool guarded_number = !oracle::guard_refuses(a, b);
    for (const AnswerForm form : {AnswerForm::guarded, AnswerForm::number, AnswerForm::factors}) {
      const std::string line = written(form, Layout::line, a, b);
      ASSERT_TRUE(line.starts_with(prefix) && line.ends_with("\n")) << line;
      const bool number = form == AnswerForm::number ||
                          (form == AnswerForm::guarded && guarded_number);
      const std::string_view lcm(line.data() + prefix.size(), line.size() - prefix.size() - 1);
      ASSERT_EQ(oracle::check_lcm_text(lcm, number ? oracle::LcmText::number
                                                   : oracle::LcmText::prime_powers,
                                       a, b),
                "");
    }
  }
}

}  // namespace
}  // namespace lcm
