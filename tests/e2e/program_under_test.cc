// The environment's word on which editor the whole-program tests run.
#include "e2e/program_under_test.h"

#include <cstdlib>

namespace dezaridu::e2e {
namespace {

std::string FromEnvironment(const char* variable, const char* otherwise) {
  const char* named = std::getenv(variable);
  return named != nullptr && *named != '\0' ? named : otherwise;
}

}  // namespace

std::string EditorUnderTest(const char* built) {
  return FromEnvironment("DEZARIDU_TEST_EDITOR", built);
}

std::string AllocFailEditorUnderTest(const char* built) {
  return FromEnvironment("DEZARIDU_TEST_ALLOCFAIL_EDITOR", built);
}

}  // namespace dezaridu::e2e
