// SPDX-License-Identifier: MIT
// Lists as arguments: each argument a list when one holds a comma, else all
// of them one list; answers in order, each refusal naming its argument.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/arguments.hpp"
#include "cli/list_reader.hpp"
#include "support/list_refusals.hpp"
#include "support/memory_streams.hpp"
#include "support/tables.hpp"

namespace lcm {
namespace {

using testing::kNotAList;
using testing::kNotPositive;
using testing::kTooLarge;
using testing::kTooLong;

struct ArgumentsRun {
  RunOutcome outcome;
  std::string output, errors;
};

ArgumentsRun arguments(std::vector<const char*> args, ListStyle style = {}) {
  testing::MemorySink output;
  testing::MemorySink errors;
  const RunOutcome outcome = answer_arguments(testing::tables(), style, {args, args.size()},
                                              testing::sink_of(output), testing::sink_of(errors));
  return {outcome, output.written, errors.written};
}

TEST(Arguments, EachArgumentAListWhenOneHoldsAComma) {
  const ArgumentsRun run =
      arguments({"12,18", "12;18", "3,50000", "0,0", "-4,6", "7,7x", "2147483648,1", "",
                 " 1,\t1", "tab\there\nnewline", "12,18,30", "1,2,0", "12",
                 "340282366920938463463374607431768211456,1"});
  EXPECT_EQ(run.output,
            "LCM(12,18)=36\nLCM(3,50000)=150000\nLCM(2147483648,1)=2147483648\n"
            "LCM(1,1)=1\nLCM(12,18,30)=180\nLCM(12)=12\n");
  EXPECT_EQ(run.errors, "lcm: '12;18': " + kNotAList + "lcm: '0,0': " + kNotPositive +
                            "lcm: '-4,6': " + kNotPositive + "lcm: '7,7x': " + kNotAList +
                            "lcm: '': " + kNotAList + "lcm: 'tab?here?newline': " + kNotAList +
                            "lcm: '1,2,0': " + kNotPositive +
                            "lcm: '340282366920938463463374607431768211456,1': " + kTooLarge);
  EXPECT_EQ(run.outcome.end, RunEnd::finished);
  EXPECT_TRUE(run.outcome.refused);
  EXPECT_FALSE(arguments({"1,2"}).outcome.refused);
}

// Without a comma anywhere, the arguments are the numbers of one list; its
// refusal names the first argument at fault, a malformed one before a zero
// before one too large.
TEST(Arguments, WithoutACommaTheArgumentsAreOneList) {
  struct Case {
    std::vector<const char*> args;
    std::string output, errors;
  };
  const Case cases[] = {
      {{"12", "18", "30"}, "LCM(12,18,30)=180\n", ""},
      {{"12"}, "LCM(12)=12\n", ""},
      {{"+12", "018", "1"}, "LCM(12,18,1)=36\n", ""},
      {{"18446744073709551557", "18446744073709551533"},
       "LCM(18446744073709551557,18446744073709551533)="
       "340282366920938460843936948965011886881\n",
       ""},
      {{"12", "0", "x", "-5"}, "", "lcm: 'x': " + kNotAList},
      {{"12", "0", "-5"}, "", "lcm: '0': " + kNotPositive},
      {{"340282366920938463463374607431768211456", "-5"}, "", "lcm: '-5': " + kNotPositive},
      {{"12", "340282366920938463463374607431768211456"}, "",
       "lcm: '340282366920938463463374607431768211456': " + kTooLarge},
      {{"12", ""}, "", "lcm: '': " + kNotAList},
      {{"12 18"}, "", "lcm: '12 18': " + kNotAList},
  };
  for (const Case& c : cases) {
    const ArgumentsRun run = arguments(c.args);
    EXPECT_EQ(run.output, c.output) << c.args[0];
    EXPECT_EQ(run.errors, c.errors) << c.args[0];
    EXPECT_EQ(run.outcome.refused, !c.errors.empty());
  }
}

TEST(Arguments, EachStyleOfAnswer) {
  struct Case {
    std::vector<const char*> args;
    ListStyle style;
    std::string output;
  };
  const Case cases[] = {
      {{"12,18,30"}, {AnswerForm::factors}, "LCM(12,18,30)=2^2 x 3^2 x 5\n"},
      {{"12,18"}, {AnswerForm::factors}, "LCM(12,18)=2^2 x 3^2\n"},
      {{"3,50000"}, {AnswerForm::number}, "LCM(3,50000)=150000\n"},
      {{"4294967296,6"}, {AnswerForm::factors}, "LCM(4294967296,6)=2^32 x 3\n"},
      {{"12", "18"}, {AnswerForm::number, false, true}, "36\n"},
      {{"12", "18"}, {AnswerForm::factors, false, true}, "2^2 x 3^2\n"},
      {{"12,18,30", "1,1"}, {AnswerForm::number, false, true}, "180\n1\n"},
      {{"1", "1"}, {AnswerForm::factors, false, true}, "1\n"},
      {{"4294967296,6"}, {AnswerForm::number, false, true}, "12884901888\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(arguments(c.args, c.style).output, c.output) << c.args[0];
}

TEST(Arguments, ExplainedListsAndRefusalsBetweenThem) {
  const ArgumentsRun run = arguments({"12,18,30", "0,0", "4,1"}, {AnswerForm::number, true});
  EXPECT_EQ(run.output,
            "12 = 2^2 x 3\n18 = 2 x 3^2\n30 = 2 x 3 x 5\nLCM(12,18,30) = 2^2 x 3^2 x 5 = 180\n"
            "\n4 = 2^2\n1 = 1\nLCM(4,1) = 2^2 = 4\n");
  EXPECT_EQ(run.errors, "lcm: '0,0': " + kNotPositive);
}

TEST(Arguments, AListPastTheCapIsRefusedWhole) {
  std::string list = "1";
  for (std::size_t i = 1; i <= LIST_CAP; ++i) list.append(",").append(std::to_string(i % 97 + 1));
  const ArgumentsRun run = arguments({list.c_str(), "2,3"});
  EXPECT_EQ(run.output, "LCM(2,3)=6\n");
  EXPECT_EQ(run.errors.substr(run.errors.size() - kTooLong.size()), kTooLong);
  // The one list of the arguments, named by them.
  std::vector<const char*> many(LIST_CAP + 1, "7");
  const ArgumentsRun one = arguments(many);
  EXPECT_EQ(one.output, "");
  EXPECT_EQ(one.errors, "lcm: arguments: " + kTooLong);
}

TEST(Arguments, ALongArgumentIsReadWhole) {
  const std::string digits = "12," + std::string(3 * INPUT_BLOCK, '0') + "18";
  const std::string junk = digits + "x";
  EXPECT_EQ(arguments({digits.c_str()}).output, "LCM(12,18)=36\n");
  EXPECT_TRUE(arguments({junk.c_str()}).outcome.refused);
}

}  // namespace
}  // namespace lcm
