// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "dialogue/dialogue.hpp"
#include "support/memory_streams.hpp"

namespace lcm {
namespace {

const std::string kGreeting =
    "This program computes the least common multiple (LCM)\n"
    "Input two natural numbers between 1 and 46340, separated by commas\n"
    "(Input two zeros to terminate program)\n\n";
const std::string kPrompt = "Input the two numbers separated by a comma\n";

struct DialogueRun {
  RunOutcome outcome;
  std::string output;
  testing::MemorySource source;
};

DialogueRun run(std::string_view input, std::size_t chunk = static_cast<std::size_t>(-1),
        int read_error = 0) {
  DialogueRun result{};
  testing::MemorySink sink;
  result.source = {.data = input, .chunk = chunk, .fail_with = read_error,
                   .observed = &sink};
  result.outcome = run_dialogue(AnswerForm::guarded, testing::source_of(result.source), testing::sink_of(sink));
  result.output = sink.written;
  return result;
}

TEST(Dialogue, AnswersTheSampleSession) {
  const DialogueRun r = run("12,18\n-4,6\n46340,46339\n0,0\n");
  EXPECT_EQ(r.outcome.end, RunEnd::finished);
  EXPECT_EQ(r.output, kGreeting + kPrompt + "LCM(12,18)=36\n\n" + kPrompt +
                          "Please do not use negative numbers or a single zero\n" +
                          kPrompt + "2^2 x 5 x 7 x 149 x 311 x 331\n\n" + kPrompt);
}

TEST(Dialogue, ChecksZerosThenSignsThenRange) {
  const DialogueRun r = run("0,-99999999999\n-1,3000000000\n3000000000,5\n5,2147483648\n+0,-0\n1,1\n");
  const std::string not_positive = "Please do not use negative numbers or a single zero\n";
  const std::string too_large = "Please use numbers no larger than 2147483647\n";
  EXPECT_EQ(r.output, kGreeting + kPrompt + not_positive + kPrompt + not_positive +
                          kPrompt + too_large + kPrompt + too_large + kPrompt);
}

TEST(Dialogue, EveryReadWaitsBehindAVisiblePrompt) {
  // One line per read, as a person or a driving program would send them.
  const DialogueRun r = run("12,18\n3,50000\n", 6);
  ASSERT_EQ(r.source.seen_at_read.size(), 4U);
  EXPECT_EQ(r.source.seen_at_read[0], kGreeting + kPrompt);
  EXPECT_EQ(r.source.seen_at_read[1], kGreeting + kPrompt + "LCM(12,18)=36\n\n" + kPrompt);
  EXPECT_EQ(r.source.seen_at_read[3], r.output);
}

TEST(Dialogue, AReadErrorAnswersOnlyThePairsReadWhole) {
  // The read after the given bytes fails: whatever stands unfinished before
  // it (the pair could have gone on) gets no answer, refusal or message.
  struct Case {
    std::string_view input;
    std::string answered;
  };
  const std::string answer = "LCM(12,18)=36\n\n" + kPrompt;
  const std::string not_a_pair =
      "Please input two whole numbers separated by a comma, such as 12,18\n";
  const Case cases[] = {
      {"", ""},
      {"12,18\n", answer},
      {"12,18\n  \n", answer},
      {"1", ""},
      {"12,", ""},
      {"12,1", ""},
      {"12,18\n3,5000", answer},
      {"12,18\n-4", answer},
      // A line already known not to fit is refused before its rest fails.
      {"12,18\nx1,2", answer + not_a_pair},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, static_cast<std::size_t>(-1)}) {
      const DialogueRun r = run(c.input, chunk, EIO);
      EXPECT_EQ(r.outcome.end, RunEnd::read_failed) << c.input;
      EXPECT_EQ(r.outcome.error, EIO) << c.input;
      EXPECT_EQ(r.output, kGreeting + kPrompt + c.answered)
          << c.input << " in reads of " << chunk;
    }
  }
}

TEST(Dialogue, AWriteErrorStopsTheRunWithoutReadingOn) {
  testing::MemorySink sink{.fail_with = ENOSPC};
  testing::MemorySource source{.data = "12,18\n1,2\n"};
  const RunOutcome outcome =
      run_dialogue(AnswerForm::guarded, testing::source_of(source), testing::sink_of(sink));
  EXPECT_EQ(outcome.end, RunEnd::write_failed);
  EXPECT_EQ(outcome.error, ENOSPC);
  EXPECT_EQ(source.reads, 0);
}

}  // namespace
}  // namespace lcm
