// SPDX-License-Identifier: MIT
// --batch over standard input and files: one answer line per list, each
// refusal with its place, each file that fails named, nothing but the end
// of the input ending a file, and the output out before the next read.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/batch.hpp"
#include "cli/batch_workers.hpp"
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

struct BatchRun {
  RunOutcome outcome;
  std::string output, errors;
  testing::MemorySource source;
};

// Runs --batch on input as standard input, with files, the operands named.
BatchRun batch(std::string_view input, ListStyle style = {},
               std::size_t chunk = static_cast<std::size_t>(-1), int read_error = 0,
               std::vector<const char*> names = {}, testing::MemoryFiles* files = nullptr) {
  BatchRun run{};
  testing::MemorySink output;
  testing::MemorySink errors;
  testing::MemoryFiles none;
  run.source = {.data = input, .chunk = chunk, .fail_with = read_error, .observed = &output};
  const BatchStreams streams{testing::source_of(run.source), testing::sink_of(output),
                             testing::sink_of(errors), {},
                             testing::opener_of(files != nullptr ? *files : none)};
  run.outcome = answer_batch(testing::tables(), style, {names, names.size()}, streams);
  run.output = output.written;
  run.errors = errors.written;
  return run;
}

TEST(Batch, OneAnswerLinePerListAndRefusalsByLine) {
  struct Case {
    std::string_view input;
    std::string output, errors;
  };
  const Case cases[] = {
      {"12,18\n3,50000\n", "LCM(12,18)=36\nLCM(3,50000)=150000\n", ""},
      {"", "", ""},
      {"\n\n12 18\n\n", "LCM(12,18)=36\n", ""},
      {"12\n1\n", "LCM(12)=12\nLCM(1)=1\n", ""},
      {"12, 18\r\n+5,-1\r\n7\t7\r\n", "LCM(12,18)=36\nLCM(7,7)=7\n",
       "lcm: line 2: " + kNotPositive},
      // Nothing ends the input but its end: 0,0 is refused as any zero.
      {"1,2\n0,0\n3,4\n", "LCM(1,2)=2\nLCM(3,4)=12\n", "lcm: line 2: " + kNotPositive},
      // Lines refused whole, the lines after them answered.
      {"12,18x\n12,18.5\n5,6\n", "LCM(5,6)=30\n",
       "lcm: line 1: " + kNotAList + "lcm: line 2: " + kNotAList},
      {"12,18,24\nx\n0,5\n99999999999,1\n1,1\n340282366920938463463374607431768211456,2\n",
       "LCM(12,18,24)=72\nLCM(99999999999,1)=99999999999\nLCM(1,1)=1\n",
       "lcm: line 2: " + kNotAList + "lcm: line 3: " + kNotPositive + "lcm: line 6: " +
           kTooLarge},
      // A trailing comma goes on; a list cut short by the end is refused.
      {"2,\n3,\t4\n8,9,", "LCM(2,3,4)=12\n", "lcm: line 3: " + kNotAList},
      {"12,\n\nabc\n5,6\n", "LCM(5,6)=30\n", "lcm: line 1: " + kNotAList},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, static_cast<std::size_t>(-1)}) {
      const BatchRun run = batch(c.input, {}, chunk);
      EXPECT_EQ(run.output, c.output) << c.input;
      EXPECT_EQ(run.errors, c.errors) << c.input;
      EXPECT_EQ(run.outcome.end, RunEnd::finished);
      EXPECT_EQ(run.outcome.refused, !c.errors.empty()) << c.input;
    }
  }
}

TEST(Batch, EachStyle) {
  const std::string_view input = "12,18\n3,50000\n1,1\n12,18,30\n";
  EXPECT_EQ(batch(input, {AnswerForm::factors}).output,
            "LCM(12,18)=2^2 x 3^2\nLCM(3,50000)=2^4 x 3 x 5^5\nLCM(1,1)=1\n"
            "LCM(12,18,30)=2^2 x 3^2 x 5\n");
  EXPECT_EQ(batch(input, {AnswerForm::number, false, true}).output, "36\n150000\n1\n180\n");
  EXPECT_EQ(batch(input, {AnswerForm::factors, false, true}).output,
            "2^2 x 3^2\n2^4 x 3 x 5^5\n1\n2^2 x 3^2 x 5\n");
}

// The work shown: each number's prime powers, then the LCM's in both
// forms; blocks separated by one empty line, refusals in between changing
// nothing of that, and the form asked for changing nothing either.
TEST(Batch, ExplainedBlocksAreSeparatedByOneEmptyLine) {
  const std::string explained =
      "12 = 2^2 x 3\n18 = 2 x 3^2\nLCM(12,18) = 2^2 x 3^2 = 36\n\n"
      "1 = 1\n7 = 7\n49 = 7^2\n7 = 7\nLCM(1,7,49,7) = 7^2 = 49\n\n"
      "4294967296 = 2^32\n6 = 2 x 3\nLCM(4294967296,6) = 2^32 x 3 = 12884901888\n";
  for (const AnswerForm form : {AnswerForm::number, AnswerForm::factors}) {
    for (const std::size_t chunk : {std::size_t{3}, static_cast<std::size_t>(-1)}) {
      const BatchRun run =
          batch("12,18\n0,5\n1,7,49,7\nx\n4294967296,6\n", {form, true}, chunk);
      EXPECT_EQ(run.output, explained);
      EXPECT_EQ(run.errors, "lcm: line 2: " + kNotPositive + "lcm: line 4: " + kNotAList);
      EXPECT_TRUE(run.outcome.refused);
    }
  }
}

TEST(Batch, EachAnswerIsOutBeforeTheNextReadWaits) {
  const BatchRun run = batch("12,18\n3,50000\n", {}, 6);
  ASSERT_EQ(run.source.seen_at_read.size(), 4U);
  EXPECT_EQ(run.source.seen_at_read[0], "");
  EXPECT_EQ(run.source.seen_at_read[1], "LCM(12,18)=36\n");
  EXPECT_EQ(run.source.seen_at_read[3], run.output);
}

TEST(Batch, RefusalsAndAnswersKeepTheirOrderOnOneStream) {
  testing::MemorySink both;
  testing::MemorySource source{.data = "1,2\n0,1\n3,4\nx\n5,6\n"};
  testing::MemoryFiles none;
  const BatchStreams streams{testing::source_of(source), testing::sink_of(both),
                             testing::sink_of(both), {}, testing::opener_of(none)};
  answer_batch(testing::tables(), {}, {}, streams);
  EXPECT_EQ(both.written, "LCM(1,2)=2\nlcm: line 2: " + kNotPositive +
                              "LCM(3,4)=12\nlcm: line 4: " + kNotAList + "LCM(5,6)=30\n");
}

TEST(Batch, AFailedReadAnswersOnlyWholeLines) {
  const std::string_view inputs[] = {"12,18\n3,5", "12,18\n3,50000", "12,18\nx",
                                     "12,18\n3,4,5", "12,18\n3,4,"};
  for (const std::string_view input : inputs) {
    const BatchRun run = batch(input, {}, 4, EIO);
    EXPECT_EQ(run.outcome.end, RunEnd::finished) << input;
    EXPECT_TRUE(run.outcome.refused);
    EXPECT_EQ(run.output, "LCM(12,18)=36\n") << input;
    EXPECT_EQ(run.errors, std::string("lcm: cannot read standard input: ") + std::strerror(EIO) +
                              "\n");
  }
}

TEST(Batch, ListsLongerThanABlockAndPastTheCap) {
  // A list across several input blocks, then one past the cap, which is
  // refused whole, and the pair after it, which is still answered.
  std::string input = "2";
  for (int i = 0; i < 30000; ++i) input.append(",\t1").append(std::to_string(i % 5));
  input += "\n3";
  for (std::size_t i = 0; i < LIST_CAP; ++i) input.append(" 7");
  input += "\n5,6\n";
  ASSERT_GT(input.size(), 4 * INPUT_BLOCK);
  const BatchRun run = batch(input);
  std::string named = "LCM(2";
  for (int i = 0; i < 30000; ++i) named.append(",1").append(std::to_string(i % 5));
  EXPECT_EQ(run.output, named + ")=60060\nLCM(5,6)=30\n");
  EXPECT_EQ(run.errors, "lcm: line 2: " + kTooLong);
}

TEST(Batch, AFailedWriteStopsTheRun) {
  testing::MemorySink output{.fail_with = EPIPE};
  testing::MemorySink errors;
  testing::MemorySource source{.data = "12,18\n3,4\n", .chunk = 6};
  testing::MemoryFiles none;
  const BatchStreams streams{testing::source_of(source), testing::sink_of(output),
                             testing::sink_of(errors), {}, testing::opener_of(none)};
  const RunOutcome outcome = answer_batch(testing::tables(), {}, {}, streams);
  EXPECT_EQ(outcome.end, RunEnd::write_failed);
  EXPECT_EQ(outcome.error, EPIPE);
  EXPECT_EQ(source.reads, 1);
}

// Each FILE in turn, "-" for standard input; a file's refusals say
// "FILE:N"; one that cannot be opened, or fails while read, is named with
// the system's reason, and the files after it are still read.
TEST(Batch, FilesInTurnEachNamedInItsRefusals) {
  testing::MemoryFiles files;
  files.files["a.txt"] = {"12,18\nx\n"};
  files.files["b.txt"] = {"3 4\n0\n"};
  files.files["locked"] = {"", EACCES};
  files.files["broken"] = {"5,6\n7,", 0, EIO, 4};
  files.files["name\nwith a line end"] = {"y\n"};
  const BatchRun run = batch("9,10\n", {}, static_cast<std::size_t>(-1), 0,
                             {"a.txt", "missing", "-", "locked", "broken", "b.txt",
                              "name\nwith a line end"},
                             &files);
  EXPECT_EQ(run.output, "LCM(12,18)=36\nLCM(9,10)=90\nLCM(5,6)=30\nLCM(3,4)=12\n");
  // Each reason copied as soon as it is named, as lcm writes it: the
  // Windows C runtime's strerror hands every call the same buffer.
  const auto reason = [](int error) { return std::string(std::strerror(error)); };
  EXPECT_EQ(run.errors, "lcm: a.txt:2: " + kNotAList + "lcm: missing: " + reason(ENOENT) +
                            "\nlcm: locked: " + reason(EACCES) + "\nlcm: broken: " +
                            reason(EIO) + "\nlcm: b.txt:2: " + kNotPositive +
                            "lcm: name?with a line end:1: " + kNotAList);
  EXPECT_EQ(run.outcome.end, RunEnd::finished);
  EXPECT_TRUE(run.outcome.refused);
  EXPECT_EQ(files.closed, 4);
}

// The clock of the progress test below: each reading half a second on.
std::uint64_t clock_ms = 0;
std::uint64_t half_seconds() { return clock_ms += 500; }

// Progress names each list by its place: its line on standard input,
// FILE:LINE in a file, and of a long name the end, which tells files apart.
TEST(Batch, ProgressNamesEachListByItsPlace) {
  // 128-bit numbers read the clock each, so that each list shows.
  const std::string slow =
      "340282366920938463463374607431768211455,18446744073709551617,"
      "170141183460469231731687303715884105727,3\n";
  const std::string long_name = std::string(100, 'd') + "-the-end.txt";
  testing::MemoryFiles files;
  files.files["a.txt"] = {slow};
  files.files[long_name] = {"\n" + slow};
  const std::string standard_input = "12,18\n" + slow;
  testing::MemorySource input{.data = standard_input};
  testing::MemorySink output, errors, progress;
  std::vector<const char*> names = {"-", "a.txt", long_name.c_str()};
  const BatchStreams streams{testing::source_of(input), testing::sink_of(output),
                             testing::sink_of(errors),
                             {testing::sink_of(progress), half_seconds},
                             testing::opener_of(files)};
  const RunOutcome outcome =
      answer_batch(testing::tables(), {}, {names, names.size()}, streams);
  EXPECT_EQ(outcome.end, RunEnd::finished);
  EXPECT_EQ(errors.written, "");
  // The long name's end, as much as leaves room for ":2" in 48 bytes.
  const std::string cut = "..." + long_name.substr(long_name.size() - 43) + ":2";
  for (const std::string& place : {std::string("line 2"), std::string("a.txt:1"), cut}) {
    EXPECT_NE(progress.written.find("\rlcm: " + place + ": number 3 of 4"), std::string::npos)
        << place << " in " << progress.written;
  }
}


// --batch on several workers, against one thread.

// Input of every kind, after a first stretch small enough for one thread:
// lists beyond 31 bits (one of 128 bits), refusals of each kind, a list
// carried over lines, blank lines and CR LF, a list longer than a worker
// takes, and a list cut short by the end.
std::string mixed_input() {
  std::mt19937_64 draw(43);
  std::string input = "12,18\n0,3\n";
  const auto number = [&draw](int bits) {
    return std::to_string(draw() >> (64 - bits) | std::uint64_t{1} << (bits - 1));
  };
  for (int i = 0; i < 600; ++i) {
    switch (i % 12) {
      case 0: input += number(31) + "," + number(31) + "\n"; break;
      case 1: input += number(64) + "," + number(40) + "\n"; break;
      case 2: input += number(62) + number(30).substr(0, 8) + ",5\n"; break;  // two words
      case 3: input += "x," + number(50) + "\n"; break;
      case 4: input += number(48) + ",\n " + number(48) + "\r\n"; break;
      case 5: input += "\n\t\n"; break;
      case 6: input += "0," + number(60) + "\n"; break;
      case 7: input += number(33) + " " + number(20) + " " + number(45) + "\n"; break;
      case 8: input += "340282366920938463463374607431768211456,2\n"; break;
      case 9: input += number(36) + ",7,\n"; break;  // carried on to the next
      default: input += number(57) + "\n"; break;
    }
    if (i == 300) {
      // Longer than a worker's piece may be: answered by the reader.
      for (int k = 0; k < 40000; ++k) input += std::to_string(k % 97 + 100001) + ",";
      input += "4294967311\n";
    }
  }
  EXPECT_GT(input.size(), LONG_LIST_BYTES);
  return input + "2,3,";
}

struct JobsRun {
  RunOutcome outcome;
  std::string output, errors, both;
  std::vector<std::string> seen_at_read;
  std::size_t read = 0;
};

// Runs --batch on input as standard input with jobs workers, once with
// both streams apart and once on one sink.
JobsRun with_jobs(const std::string& input, unsigned jobs, ListStyle style = {},
                  testing::MemorySource source = {}, testing::MemorySink output = {}) {
  JobsRun run{};
  testing::MemorySink errors;
  testing::MemoryFiles none;
  source.data = input;
  source.observed = &output;
  testing::MemorySource again = source;
  run.outcome = answer_batch(testing::tables(), style, {},
                             {testing::source_of(source), testing::sink_of(output),
                              testing::sink_of(errors), {}, testing::opener_of(none)},
                             jobs);
  run.output = output.written;
  run.errors = errors.written;
  run.seen_at_read = source.seen_at_read;
  run.read = source.position;
  testing::MemorySink both;
  answer_batch(testing::tables(), style, {},
               {testing::source_of(again), testing::sink_of(both), testing::sink_of(both), {},
                testing::opener_of(none)},
               jobs);
  run.both = both.written;
  return run;
}

TEST(BatchJobs, AnyNumberOfWorkersWritesTheBytesOfOne) {
  const std::string input = mixed_input();
  const ListStyle styles[] = {{}, {AnswerForm::factors}, {AnswerForm::number, true},
                              {AnswerForm::factors, false, true}};
  for (const ListStyle& style : styles) {
    const JobsRun one = with_jobs(input, 1, style, {.data = {}, .never_waits = true});
    ASSERT_TRUE(one.outcome.refused);
    ASSERT_GT(one.output.size(), 10000U);
    for (const unsigned jobs : {2U, 5U}) {
      for (const bool never_waits : {true, false}) {
        for (const std::size_t chunk : {std::size_t{4093}, static_cast<std::size_t>(-1)}) {
          const JobsRun many = with_jobs(
              input, jobs, style, {.data = {}, .chunk = chunk, .never_waits = never_waits});
          const std::string named = "jobs " + std::to_string(jobs) + " chunk " +
                                    std::to_string(chunk) + (never_waits ? " ready" : "");
          EXPECT_EQ(many.output, one.output) << named;
          EXPECT_EQ(many.errors, one.errors) << named;
          EXPECT_EQ(many.both, one.both) << named;
          EXPECT_EQ(many.outcome.end, RunEnd::finished) << named;
          EXPECT_TRUE(many.outcome.refused) << named;
        }
      }
    }
  }
}

// A list carried over lines by its commas is one list to every worker,
// wherever the pieces are cut.
TEST(BatchJobs, AListCarriedOverLinesIsNeverCut) {
  std::string input;
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(4294967311ULL + 2 * i);
    input += n + ",\n" + n + " ,\t\r\n\n" + n + ",7\n";
  }
  const testing::MemorySource ready{.data = {}, .never_waits = true};
  const JobsRun one = with_jobs(input, 1, {AnswerForm::factors}, ready);
  const JobsRun many = with_jobs(input, 4, {AnswerForm::factors}, ready);
  ASSERT_EQ(one.errors, "");
  EXPECT_EQ(many.errors, "");
  EXPECT_EQ(many.output, one.output);
}

// Explained blocks keep one empty line between them, and none before the
// first, when workers take the input from its first list, or from later.
TEST(BatchJobs, ExplainedBlocksAreSeparatedByOneEmptyLine) {
  std::string lines;
  for (int i = 0; i < 50; ++i) lines += std::to_string(4294967311ULL + 2 * i) + ",6\nx\n";
  for (const std::string& input : {lines, "12,18\n" + lines, "0,5\n" + lines}) {
    const testing::MemorySource ready{.data = {}, .never_waits = true};
    const JobsRun one = with_jobs(input, 1, {AnswerForm::number, true}, ready);
    const JobsRun many = with_jobs(input, 3, {AnswerForm::number, true}, ready);
    ASSERT_EQ(one.output.find("\n\n\n"), std::string::npos);
    EXPECT_EQ(many.output, one.output);
    EXPECT_EQ(many.both, one.both);
  }
}

// A program that writes a line and waits for its answer gets it: before
// each read that might wait, every answer to what was read is out, as
// with one thread.
TEST(BatchJobs, EveryAnswerIsOutBeforeAReadThatMightWait) {
  std::string input;
  for (int i = 0; i < 40; ++i) input += std::to_string(4294967311ULL * (i + 2)) + ",6\n";
  const std::size_t line = input.find('\n') + 1;
  const JobsRun one = with_jobs(input, 1, {AnswerForm::factors}, {.data = {}, .chunk = line});
  const JobsRun many = with_jobs(input, 4, {AnswerForm::factors}, {.data = {}, .chunk = line});
  ASSERT_GT(one.seen_at_read.size(), 2U);
  EXPECT_EQ(many.seen_at_read, one.seen_at_read);
  EXPECT_EQ(many.output, one.output);
}

// A read that fails inside a list, or an end that cuts one short, on
// workers in the middle of their work: the answers before it, and the
// fault, exactly as one thread gives them.
TEST(BatchJobs, AReadFaultInsideAListAnswersWhatOneThreadAnswers) {
  std::string body;
  for (int i = 0; i < 3000; ++i) {
    body += std::to_string(18446744073709551557ULL - 2 * i) + ",9\n";
  }
  for (const std::string& input : {body + "12345678901,", body + "12345678901,5\n7,",
                                   body + "x,", body + "12345678901"}) {
    for (const int error : {EIO, 0}) {
      const testing::MemorySource source{.data = {}, .chunk = 5000, .fail_with = error, .never_waits = true};
      const JobsRun one = with_jobs(input, 1, {}, source);
      const JobsRun many = with_jobs(input, 6, {}, source);
      EXPECT_EQ(many.output, one.output);
      EXPECT_EQ(many.errors, one.errors);
      EXPECT_EQ(many.both, one.both);
      EXPECT_EQ(many.outcome.refused, one.outcome.refused);
      EXPECT_EQ(many.outcome.end, RunEnd::finished);
    }
  }
}

// Output that fails after part of it was written stops the workers: the
// run ends with the sink's fault, what reached the sink is the start of
// one thread's answers, and the input is not read to its end.
TEST(BatchJobs, AWriteFaultAfterSomeAnswersStopsEveryWorker) {
  std::string input;
  for (int i = 0; i < 200000; ++i) input += std::to_string(4294967311ULL * (i + 7)) + ",3\n";
  const JobsRun one = with_jobs(input, 1, {}, {.data = {}, .never_waits = true});
  for (const std::size_t after : {std::size_t{0}, std::size_t{100000}}) {
    const JobsRun many = with_jobs(input, 8, {}, {.data = {}, .never_waits = true},
                                   {.fail_after = after, .fail_later_with = EPIPE});
    EXPECT_EQ(many.outcome.end, RunEnd::write_failed);
    EXPECT_EQ(many.outcome.error, EPIPE);
    EXPECT_EQ(one.output.compare(0, many.output.size(), many.output), 0);
    EXPECT_LT(many.read, input.size());
  }
}

}  // namespace
}  // namespace lcm
