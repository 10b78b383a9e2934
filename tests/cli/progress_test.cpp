// SPDX-License-Identifier: MIT
// Progress on a terminal: nothing in the first second, then which number of
// how many, erased before any answer or refusal. A small model of a
// terminal line ("\r" back to its start, each byte over the one beneath)
// shows what a person would read.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/arguments.hpp"
#include "cli/progress.hpp"
#include "support/memory_streams.hpp"
#include "support/tables.hpp"

namespace lcm {
namespace {

// The clock the tests set; each reading may move it on by a step.
std::uint64_t now_ms = 0;
std::uint64_t step_ms = 0;
std::uint64_t fake_clock() {
  const std::uint64_t now = now_ms;
  now_ms += step_ms;
  return now;
}

struct Screen {
  testing::MemorySink bytes;
  ProgressSink progress() { return {testing::sink_of(bytes), fake_clock}; }
};

// Returns: the lines a terminal shows after bytes, trailing blanks dropped.
std::vector<std::string> shown_lines(std::string_view bytes) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (const char byte : bytes) {
    if (byte == '\r') {
      column = 0;
    } else if (byte == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines.back();
      if (column < line.size()) {
        line[column] = byte;
      } else {
        line.push_back(byte);
      }
      ++column;
    }
  }
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    now_ms = 0;
    step_ms = 0;
  }
};

// Without a ticker, the program's own thread draws the line, reading the
// clock at a costly number or at every CLOCK_EVERY-th cheap one.
TEST_F(ProgressTest, WhichNumberOfHowManyOnlyAfterASecond) {
  Screen screen;
  Progress progress(screen.progress());
  progress.start("line 7", 200);
  now_ms = 999;
  progress.at(64, false);
  progress.at(65, true);
  EXPECT_EQ(screen.bytes.written, "");
  now_ms = 1000;
  progress.at(127, false);  // a cheap number between readings of the clock
  EXPECT_EQ(screen.bytes.written, "");
  progress.at(128, false);
  EXPECT_EQ(screen.bytes.written, "\rlcm: line 7: number 128 of 200");
  progress.at(129, true);
  EXPECT_EQ(screen.bytes.written,
            "\rlcm: line 7: number 128 of 200\rlcm: line 7: number 129 of 200");
}

// With a ticker, the line shows once the list has taken a second, during
// its first number too, and is drawn again only when the number changes.
TEST_F(ProgressTest, TheTickerDrawsDuringTheFirstNumber) {
  Screen screen;
  Progress progress(screen.progress());
  progress.start("list 2 of 3", 5);
  progress.at(1, true);
  now_ms = 500;
  progress.tick();
  EXPECT_EQ(screen.bytes.written, "");
  now_ms = 1000;
  progress.tick();
  EXPECT_EQ(screen.bytes.written, "\rlcm: list 2 of 3: number 1 of 5");
  now_ms = 1100;
  progress.tick();
  EXPECT_EQ(screen.bytes.written, "\rlcm: list 2 of 3: number 1 of 5");
  progress.finish();
  progress.tick();
  EXPECT_EQ(shown_lines(screen.bytes.written), (std::vector<std::string>{""}));
}

// One list among the arguments has no place; a long one is cut, and the
// line is cut to the terminal's width, so that "\r" takes all of it back.
TEST_F(ProgressTest, APlaceCutToFitAndTheLineToTheWidth) {
  Screen screen;
  ProgressSink where = screen.progress();
  Progress progress(where);
  progress.start("", 9);
  now_ms = 1000;
  progress.at(3, true);
  EXPECT_EQ(screen.bytes.written, "\rlcm: number 3 of 9");
  Screen narrow;
  where = narrow.progress();
  where.columns = 30;
  Progress cut(where);
  const std::string name(100, 'd');
  cut.start(name + ".txt:12", 100000);
  now_ms = 3000;
  cut.at(64000, true);
  const std::vector<std::string> lines = shown_lines(narrow.bytes.written);
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_LE(lines[0].size(), 29U);
  EXPECT_TRUE(lines[0].starts_with("lcm: ddd")) << lines[0];
}

TEST_F(ProgressTest, ErasedBeforeAnythingElseReachesEitherStream) {
  Screen screen;
  Progress progress(screen.progress());
  // Both streams on the one terminal, as at an interactive shell.
  Writer out(progress.guard(testing::sink_of(screen.bytes)));
  Writer err(progress.guard(testing::sink_of(screen.bytes)));
  progress.start("line 3", 100000);
  now_ms = 5000;
  progress.at(64000, false);
  put(err, "lcm: line 3: refused\n");
  flush(err);
  progress.start("line 4", 5);
  now_ms = 7000;
  progress.at(5, true);
  put(out, "LCM(1,2,3,4,5)=60\n");
  flush(out);
  EXPECT_EQ(shown_lines(screen.bytes.written),
            (std::vector<std::string>{"lcm: line 3: refused", "LCM(1,2,3,4,5)=60", ""}));
  EXPECT_NE(screen.bytes.written.find("\rlcm: line 3: number 64000 of 100000\r"),
            std::string::npos);
  EXPECT_NE(screen.bytes.written.find("\rlcm: line 4: number 5 of 5\r"), std::string::npos);
}

TEST_F(ProgressTest, AShorterLineCoversALongerOne) {
  Screen screen;
  Progress progress(screen.progress());
  progress.start("line 100", 100000);
  now_ms = 2000;
  progress.at(64000, false);
  progress.start("line 101", 5);
  now_ms = 4000;
  progress.at(5, true);
  EXPECT_EQ(shown_lines(screen.bytes.written),
            (std::vector<std::string>{"lcm: line 101: number 5 of 5"}));
}

TEST_F(ProgressTest, NothingWithoutATerminal) {
  // No sink and no clock: nothing may be written or read.
  Progress progress(ProgressSink{});
  testing::MemorySink sink;
  const ByteSink plain = testing::sink_of(sink);
  const ByteSink guarded = progress.guard(plain);
  EXPECT_EQ(guarded.write, plain.write);
  EXPECT_EQ(guarded.context, plain.context);
  progress.start("line 1", 3);
  progress.at(64, true);
  progress.tick();
  progress.finish();
}

TEST_F(ProgressTest, ALongListAnsweredCleanly) {
  // Each reading of the clock half a second on: 128-bit numbers read it
  // each, so the progress shows from the third on; the answers then stand
  // alone on the screen, as they would on a file.
  Screen screen;
  step_ms = 500;
  std::vector<const char*> args = {
      "340282366920938463463374607431768211455,18446744073709551617,170141183460469231731687303715884105727,3",
      "12,18"};
  const RunOutcome outcome =
      answer_arguments(testing::tables(), {}, {args, args.size()}, testing::sink_of(screen.bytes),
                       testing::sink_of(screen.bytes), screen.progress());
  EXPECT_EQ(outcome.end, RunEnd::finished);
  EXPECT_NE(screen.bytes.written.find("\rlcm: list 1 of 2: number 3 of 4"), std::string::npos);
  testing::MemorySink plain;
  const RunOutcome without = answer_arguments(testing::tables(), {}, {args, args.size()},
                                              testing::sink_of(plain), testing::sink_of(plain));
  EXPECT_EQ(without.end, RunEnd::finished);
  std::vector<std::string> expected = shown_lines(plain.written);
  EXPECT_EQ(shown_lines(screen.bytes.written), expected);
  EXPECT_EQ(plain.written.find("lcm: "), std::string::npos);
}

}  // namespace
}  // namespace lcm
