// SPDX-License-Identifier: MIT
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "dialogue/streams.hpp"
#include "support/memory_streams.hpp"

namespace lcm {
namespace {

class Streams : public ::testing::Test {
 protected:
  testing::MemorySink sink;
  std::unique_ptr<Writer> out =
      std::make_unique<Writer>(testing::sink_of(sink));
};

// Writes the decimal form of value into room reserved for it.
void put_reserved(Writer& out, std::int64_t value) {
  constexpr std::size_t WIDEST = 20;  // a 64-bit value with its sign
  char* const at = reserve(out, WIDEST);
  commit(out, std::to_chars(at, at + WIDEST, value).ptr);
}

TEST_F(Streams, OutputLargerThanOneBlockArrivesWhole) {
  std::string expected;
  for (std::int64_t i = 0; i < 50000; ++i) {
    put_reserved(*out, i * 7919 - 100000);
    put(*out, " x ");
    expected += std::to_string(i * 7919 - 100000) + " x ";
  }
  put_reserved(*out, std::numeric_limits<std::int64_t>::min());
  expected += std::to_string(std::numeric_limits<std::int64_t>::min());
  const std::string long_text(3 * OUTPUT_BLOCK + 5, 'z');
  put(*out, long_text);
  expected += long_text;
  ASSERT_TRUE(flush(*out));
  EXPECT_EQ(sink.written, expected);
}

TEST_F(Streams, AFailedWriteIsKeptAndLaterOutputDropped) {
  put(*out, "first");
  sink.fail_with = ENOSPC;
  EXPECT_FALSE(flush(*out));
  EXPECT_EQ(out->error, ENOSPC);
  const int writes = sink.writes;
  sink.fail_with = 0;
  put(*out, "second");
  put_reserved(*out, 12);
  EXPECT_FALSE(flush(*out));
  EXPECT_EQ(sink.writes, writes);
  EXPECT_EQ(sink.written, "");
}

TEST_F(Streams, PendingOutputIsFlushedBeforeEachReadOfInput) {
  testing::MemorySource source{.data = "ab", .chunk = 1, .observed = &sink};
  auto in = std::make_unique<Reader>(testing::source_of(source), out.get());
  put(*out, "prompt 1\n");
  EXPECT_EQ(peek(*in), 'a');
  advance(*in);
  put(*out, "prompt 2\n");
  EXPECT_EQ(peek(*in), 'b');
  EXPECT_EQ(peek(*in), 'b');  // no read while input is buffered
  advance(*in);
  EXPECT_EQ(peek(*in), END_OF_INPUT);
  EXPECT_EQ(peek(*in), END_OF_INPUT);
  ASSERT_EQ(source.seen_at_read.size(), 3U);
  EXPECT_EQ(source.seen_at_read[0], "prompt 1\n");
  EXPECT_EQ(source.seen_at_read[1], "prompt 1\nprompt 2\n");
  EXPECT_EQ(in->state, InputState::ended);
  EXPECT_EQ(in->error, 0);
}

TEST_F(Streams, NoReadOnceOutputCannotBeWritten) {
  testing::MemorySource source{.data = "12,18\n"};
  auto in = std::make_unique<Reader>(testing::source_of(source), out.get());
  put(*out, "prompt\n");
  sink.fail_with = EPIPE;
  EXPECT_EQ(peek(*in), END_OF_INPUT);
  EXPECT_EQ(source.reads, 0);
  EXPECT_EQ(in->state, InputState::output_failed);
  EXPECT_EQ(out->error, EPIPE);
}

TEST_F(Streams, AReadErrorIsReportedAsTheEndWithItsCause) {
  testing::MemorySource source{.data = "", .fail_with = EISDIR};
  auto in = std::make_unique<Reader>(testing::source_of(source));
  EXPECT_EQ(peek(*in), END_OF_INPUT);
  EXPECT_EQ(in->state, InputState::read_failed);
  EXPECT_EQ(in->error, EISDIR);
  EXPECT_EQ(peek(*in), END_OF_INPUT);
  EXPECT_EQ(source.reads, 1);
}

}  // namespace
}  // namespace lcm
