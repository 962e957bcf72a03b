// Which build of the editor the whole-program tests run: the one built beside them, or
// another named in the environment, such as the installed program (the Debian package's
// tests) or a cross build run by its emulator (scripts/test-cross).
#pragma once

#include <string>

namespace dezaridu::e2e {

// DEZARIDU_TEST_EDITOR when it is set, else `built`.
std::string EditorUnderTest(const char* built);
// The editor with the allocation-failure seam: DEZARIDU_TEST_ALLOCFAIL_EDITOR when it is
// set, else `built`.
std::string AllocFailEditorUnderTest(const char* built);

}  // namespace dezaridu::e2e
