// SPDX-License-Identifier: MIT
// Contracts checked at run time. LCM_EXPECT states what a caller or a loop
// guarantees (a value's range, a precondition, a bound): the sanitize and
// fuzz builds check it, a release build compiles it away. LCM_FAIL marks
// what cannot happen and ends the process loudly in every build, so that a
// broken promise never turns into a wrong answer or an endless loop.
#pragma once

#include "lcm_config.hpp"

namespace lcm {

// Writes "lcm: broken contract: what (file:line)" to standard error and
// aborts.
[[noreturn]] void contract_broken(const char* what, const char* file, int line);

}  // namespace lcm

#if LCM_CHECK_CONTRACTS
#define LCM_EXPECT(condition, what) \
  ((condition) ? static_cast<void>(0) : ::lcm::contract_broken(what, __FILE__, __LINE__))
#else
// Never run, but its names stay used, so that unchecked builds warn alike:
// behind a constant false rather than in sizeof, where clang counts a
// function that only a check calls as not needed, and warns.
#define LCM_EXPECT(condition, what) static_cast<void>(false && (condition))
#endif

#define LCM_FAIL(what) ::lcm::contract_broken(what, __FILE__, __LINE__)

// For the smallest operations of hot loops, which carry checks: inlined in
// every build that LCM_FORCE_INLINE allows, as the checks would otherwise
// keep the compiler from it (on an AMD EPYC, the checked fuzz build of
// the 64-bit factorisation ran 40% slower for it; the release build's 128-bit
// factorisation, whose products of two words the compiler did not always
// inline, 8 to 10% slower).
#if LCM_FORCE_INLINE && defined(__has_cpp_attribute)
#if __has_cpp_attribute(gnu::always_inline)
#define LCM_INLINE [[gnu::always_inline]]
#endif
#endif
#ifndef LCM_INLINE
#define LCM_INLINE
#endif
