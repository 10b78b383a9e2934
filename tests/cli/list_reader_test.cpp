// SPDX-License-Identifier: MIT
// Reading a list given as an argument: its numbers, what they were like,
// and that it is one whole list, read whole or in small pieces.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/list_reader.hpp"
#include "support/memory_streams.hpp"
#include "support/oracle.hpp"

namespace lcm {
namespace {

// A read rendered as one line: status, count, the flags set and the
// numbers kept.
std::string rendered(const ListRead& read, const Buffer<U128>& numbers) {
  static constexpr const char* STATUSES[] = {"list", "malformed", "end", "failed"};
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on a chain of +.
  std::string text = STATUSES[static_cast<int>(read.status)];
  text.append(" count ").append(std::to_string(read.count));
  if (read.not_positive) text.append(" not-positive");
  if (read.too_large) text.append(" too-large");
  if (read.status == ListStatus::list) {
    for (const U128 n : numbers) text.append(" ").append(oracle::decimal_128(n));
  }
  return text;
}

std::string read_argument(std::string_view text, std::size_t chunk) {
  testing::MemorySource source{.data = text, .chunk = chunk};
  Reader in(testing::source_of(source));
  Buffer<U128> numbers;
  const ListRead read = read_only_list(in, numbers);
  return rendered(read, numbers);
}

TEST(ListReader, AnArgumentIsOneWholeList) {
  struct Case {
    std::string_view text;
    std::string read;
  };
  const Case cases[] = {
      {"12,18", "list count 2 12 18"},
      {"12", "list count 1 12"},
      {" +0012,\n\t18", "list count 2 12 18"},
      // Zeros and signs: 0 in place of any number that is not positive.
      {"0,-0,+0", "list count 3 not-positive 0 0 0"},
      {"5,-5,5", "list count 3 not-positive 5 0 5"},
      // Beyond 2^128 - 1: too large when positive, refused as negative else.
      {"340282366920938463463374607431768211455,340282366920938463463374607431768211456",
       "list count 2 too-large 340282366920938463463374607431768211455 "
       "340282366920938463463374607431768211455"},
      {"-999999999999999999999999999999999999999999,1", "list count 2 not-positive 0 1"},
      {"18446744073709551616,3", "list count 2 18446744073709551616 3"},
      // Nothing may follow the last number, nor stand between.
      {"1,2 ", "malformed count 2"},
      {"1,2\n", "malformed count 2"},
      {"", "malformed count 0"},
      {"1,,2", "malformed count 1"},
      {"7,x,9", "malformed count 1"},
      {"1,2,", "malformed count 2"},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, static_cast<std::size_t>(-1)}) {
      EXPECT_EQ(read_argument(c.text, chunk), c.read) << c.text << " in pieces of " << chunk;
    }
  }
}

// A list past the cap is read to its end and counted whole; the first
// LIST_CAP numbers are kept.
TEST(ListReader, PastTheCapCountsEveryNumberKeepsTheFirst) {
  std::string input = "1";
  for (std::size_t i = 1; i < LIST_CAP + 5; ++i) input.append(",").append(std::to_string(i % 7 + 1));
  testing::MemorySource source{.data = input, .chunk = 1000};
  Reader in(testing::source_of(source));
  Buffer<U128> numbers;
  const ListRead read = read_only_list(in, numbers);
  EXPECT_EQ(read.status, ListStatus::list);
  EXPECT_EQ(read.count, LIST_CAP + 5);
  ASSERT_EQ(numbers.size(), LIST_CAP);
  EXPECT_EQ(numbers[LIST_CAP - 1], U128((LIST_CAP - 1) % 7 + 1));
}

// A failed read inside a list fails the list, whatever was read of it.
TEST(ListReader, AFailureInsideAListFailsIt) {
  for (const std::string_view input : {"1,2,3", "1,2,", "1,", "12345"}) {
    testing::MemorySource source{.data = input, .chunk = 2, .fail_with = EIO};
    Reader in(testing::source_of(source));
    Buffer<U128> numbers;
    EXPECT_EQ(read_only_list(in, numbers).status, ListStatus::failed) << input;
  }
}

}  // namespace
}  // namespace lcm
