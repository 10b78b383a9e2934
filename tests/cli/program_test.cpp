// SPDX-License-Identifier: MIT
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/program.hpp"
#include "support/memory_streams.hpp"

namespace lcm {
namespace {

struct ProgramRun {
  int status;
  std::string output, errors;
};

ProgramRun run(std::vector<const char*> args, std::string_view input = "",
               int write_error = 0) {
  testing::MemorySource source{.data = input};
  testing::MemorySink output{.fail_with = write_error};
  testing::MemorySink errors;
  testing::MemoryFiles files;
  files.files["lists.txt"] = {"12 18\n"};
  const ProgramStreams streams{testing::source_of(source), testing::sink_of(output),
                               testing::sink_of(errors), {}, nullptr,
                               testing::opener_of(files)};
  const int status = run_program(args, streams);
  return {status, output.written, errors.written};
}

TEST(Program, HelpAndVersionGoToStandardOutput) {
  const ProgramRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output, HELP);
  EXPECT_EQ(help.errors, "");
  const ProgramRun version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.output.starts_with("lcm ")) << version.output;
  EXPECT_NE(version.output.find("\nLicense MIT"), std::string::npos) << version.output;
}

TEST(Program, AFailedWriteOfHelpOrVersionIsAFailure) {
  for (const char* option : {"--help", "--version"}) {
    const ProgramRun r = run({option}, "", ENOSPC);
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_EQ(r.errors, "lcm: cannot write standard output: No space left on device\n");
  }
}

TEST(Program, EachActionRunsOnTheGivenStreams) {
  EXPECT_EQ(run({"-f"}, "12,18\n").output,
            "This program computes the least common multiple (LCM)\n"
            "Input two natural numbers between 1 and 46340, separated by commas\n"
            "(Input two zeros to terminate program)\n\n"
            "Input the two numbers separated by a comma\n2^2 x 3^2\n\n"
            "Input the two numbers separated by a comma\n");
  const ProgramRun batch = run({"-b"}, "3,50000\n0,1\n");
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(batch.output, "LCM(3,50000)=150000\n");
  const ProgramRun files = run({"--batch", "-f", "lists.txt", "-"}, "3,50000\n");
  EXPECT_EQ(files.status, 0);
  EXPECT_EQ(files.output, "LCM(12,18)=2^2 x 3^2\nLCM(3,50000)=2^4 x 3 x 5^5\n");
  const ProgramRun pairs = run({"3,50000"}, "12,18\n");
  EXPECT_EQ(pairs.status, 0);
  EXPECT_EQ(pairs.output, "LCM(3,50000)=150000\n");
  const ProgramRun numbers = run({"-t", "12", "18", "30"});
  EXPECT_EQ(numbers.status, 0);
  EXPECT_EQ(numbers.output, "180\n");
  const ProgramRun wrong = run({"-x", "1,2"}, "12,18\n");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.output, "");
  EXPECT_EQ(wrong.errors,
            "lcm: invalid option -- 'x'\nTry 'lcm --help' for more information.\n");
}

TEST(ReportOutcome, NamesTheFailureAndGivesTheStatus) {
  struct Case {
    RunOutcome outcome;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{RunEnd::finished, 0}, 0, ""},
      {{RunEnd::read_failed, EISDIR}, 1, "lcm: cannot read standard input: Is a directory\n"},
      {{RunEnd::write_failed, ENOSPC}, 1,
       "lcm: cannot write standard output: No space left on device\n"},
  };
  for (const Case& c : cases) {
    testing::MemorySink errors;
    EXPECT_EQ(report_outcome(c.outcome, testing::sink_of(errors)), c.status);
    EXPECT_EQ(errors.written, c.message);
  }
}

}  // namespace
}  // namespace lcm
