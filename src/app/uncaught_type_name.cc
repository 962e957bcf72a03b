// The C++ run-time linked into the program names the type of an exception nobody caught,
// and for that one message it brings a 37 KB demangler: a fifth of the program's code,
// paged in with the rest at every start. The program catches all it throws, so the message
// only ever reports a bug. The link (CMakeLists.txt) sends the run-time's one call of the
// demangler here; the type is then named as the compiler encodes it ("N8dezaridu...").
#include <cstddef>

// The status the demangler gives for a name it does not take: the caller prints the name
// as it is.
extern "C" [[gnu::used]] char* __wrap___cxa_demangle(const char* /*mangled*/, char* /*buffer*/,
                                                     std::size_t* /*length*/, int* status) {
  constexpr int kInvalidName = -2;
  if (status != nullptr) *status = kInvalidName;
  return nullptr;
}
