// SPDX-License-Identifier: MIT
#include "dialogue/dialogue.hpp"

#include <cstdint>

#include "arith/arith.hpp"
#include "dialogue/pair_reader.hpp"

namespace lcm {

static_assert(INPUT_LIMIT == 46340, "the greeting names the limit");

RunOutcome run_dialogue(AnswerForm form, ByteSource input, ByteSink output) {
  FactorTables tables;
  build_factor_tables(tables);
  return converse(tables, form, input, output);
}

RunOutcome converse(const FactorTables& tables, AnswerForm form, ByteSource input,
                    ByteSink output) {
  FactorList result;
  Writer out(output);
  Reader in(input, &out);

  put(out, GREETING);
  for (;;) {
    put(out, PROMPT);
    const auto [verdict, read] = read_judged_pair(in);
    if (verdict == Verdict::end) {
      break;
    }
    if (verdict == Verdict::answer) {
      answer_pair(out, tables, result, form, Layout::dialogue, read);
      continue;
    }
    put(out, refusal_text(verdict));
    // The rest of a line that does not fit may fail to arrive.
    if (verdict == Verdict::not_a_pair && !skip_line(in)) {
      break;
    }
  }
  return finish(in, out);
}

}  // namespace lcm
