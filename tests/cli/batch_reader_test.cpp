// SPDX-License-Identifier: MIT
// The strict reader of --batch lines: each line a list, numbers apart by
// commas, blanks or both, a trailing comma going on, blank lines skipped,
// and everything else malformed with the rest of its line passed over;
// read block by block and byte by byte alike.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/batch_reader.hpp"
#include "support/memory_streams.hpp"

namespace lcm {
namespace {

// A list as read: its status, line and numbers (as decimal text, 0 for
// one not positive).
struct Read {
  ListStatus status;
  std::size_t line;
  std::vector<std::uint64_t> numbers;
  bool operator==(const Read&) const = default;
};

std::vector<Read> read_all(std::string_view input, std::size_t chunk) {
  testing::MemorySource source{.data = input, .chunk = chunk};
  Reader in(testing::source_of(source));
  Buffer<U128> numbers;
  std::vector<Read> reads;
  // Ends: each list read consumes input, and the end of input ends it.
  for (int guard = 0; guard < 100; ++guard) {
    const ListRead list = read_batch_list(in, numbers);
    if (list.status == ListStatus::end) break;
    Read read{list.status, list.line, {}};
    if (list.status == ListStatus::list) {
      for (const U128 n : numbers) read.numbers.push_back(n.low);
    }
    reads.push_back(read);
  }
  return reads;
}

constexpr ListStatus LIST = ListStatus::list;
constexpr ListStatus MALFORMED = ListStatus::malformed;

TEST(BatchReader, EachLineIsOneList) {
  struct Case {
    std::string_view input;
    std::vector<Read> reads;
  };
  const Case cases[] = {
      {"12,18\n", {{LIST, 1, {12, 18}}}},
      {"12 18 30\n", {{LIST, 1, {12, 18, 30}}}},
      {"12, 18 ,\t30\n", {{LIST, 1, {12, 18, 30}}}},
      {"  12\t18  \r\n", {{LIST, 1, {12, 18}}}},
      {"12\n", {{LIST, 1, {12}}}},
      {"+12,012\n", {{LIST, 1, {12, 12}}}},
      {"12,18", {{LIST, 1, {12, 18}}}},  // the last line without its line end
      {"\n \n\t\r\n12,18\n\n", {{LIST, 4, {12, 18}}}},
      {"", {}},
      // A trailing comma goes on, over line ends and blank lines.
      {"2,\n3,\t4\n", {{LIST, 1, {2, 3, 4}}}},
      {"2 ,\r\n\n  3\n", {{LIST, 1, {2, 3}}}},
      // Zeros and signs are numbers, refused later, not here.
      {"0,0\n5,6\n", {{LIST, 1, {0, 0}}, {LIST, 2, {5, 6}}}},
      {"-4,6\n", {{LIST, 1, {0, 6}}}},
      // Everything else: the whole list malformed, the next line read.
      {"12,18x\n5,6\n", {{MALFORMED, 1, {}}, {LIST, 2, {5, 6}}}},
      {"12,18.5\n5,6\n", {{MALFORMED, 1, {}}, {LIST, 2, {5, 6}}}},
      {"12;18\n", {{MALFORMED, 1, {}}}},
      {"12,,18\n", {{MALFORMED, 1, {}}}},
      {",12\n", {{MALFORMED, 1, {}}}},
      {"12+5\n", {{MALFORMED, 1, {}}}},
      {"- 12\n", {{MALFORMED, 1, {}}}},
      {"12 - 5\n", {{MALFORMED, 1, {}}}},
      {"abc\n", {{MALFORMED, 1, {}}}},
      {"12\r18\n", {{MALFORMED, 1, {}}}},
      {"12\v18\n", {{MALFORMED, 1, {}}}},
      {std::string_view("12,\0" "18\n", 6), {{MALFORMED, 1, {}}}},
      {"12,\nx y\n3,4\n", {{MALFORMED, 1, {}}, {LIST, 3, {3, 4}}}},
      {"  \r  \n5,6\n", {{MALFORMED, 1, {}}, {LIST, 2, {5, 6}}}},
      // Cut short by the end of the input after a comma.
      {"1,2\n3,", {{LIST, 1, {1, 2}}, {MALFORMED, 2, {}}}},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, static_cast<std::size_t>(-1)}) {
      EXPECT_EQ(read_all(c.input, chunk), c.reads) << "\"" << c.input << "\", chunk " << chunk;
    }
  }
}

// A line of millions of digits, or of more numbers than the cap, holds no
// more than the cap: the digits saturate, the numbers past it are counted.
TEST(BatchReader, AHugeLineHoldsNoMoreThanTheCap) {
  std::string input = "1" + std::string(3000000, '0') + ",2\n";
  for (std::size_t i = 0; i < LIST_CAP + 10; ++i) input += "7 ";
  input += "\n5,6\n";
  testing::MemorySource source{.data = input};
  Reader in(testing::source_of(source));
  Buffer<U128> numbers;
  const ListRead first = read_batch_list(in, numbers);
  EXPECT_EQ(first.status, LIST);
  EXPECT_TRUE(first.too_large);
  const ListRead second = read_batch_list(in, numbers);
  EXPECT_EQ(second.status, LIST);
  EXPECT_EQ(second.count, LIST_CAP + 10);
  EXPECT_EQ(numbers.size(), LIST_CAP);
  EXPECT_EQ(read_batch_list(in, numbers).line, 3U);
}

// A line is read up to its line end, no further: the next read waits for
// the next line, so a program that writes a line and waits gets its answer.
TEST(BatchReader, ALineEndsTheReadAtItsLineEnd) {
  testing::MemorySink seen;
  testing::MemorySource source{.data = "12,18\n5 6\r\n", .chunk = 1, .observed = &seen};
  Reader in(testing::source_of(source));
  Buffer<U128> numbers;
  ASSERT_EQ(read_batch_list(in, numbers).status, LIST);
  EXPECT_EQ(source.position, 6U);
  ASSERT_EQ(read_batch_list(in, numbers).status, LIST);
  EXPECT_EQ(source.position, 11U);
}

}  // namespace
}  // namespace lcm
