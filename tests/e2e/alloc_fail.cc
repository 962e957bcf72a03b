// Linked only into the editor's test build (dezaridu_allocfail): replaces the global
// operator new and delete so that a run can be made to fail its allocations.
//   DEZARIDU_ALLOC_FAIL_AT=N    the Nth allocation fails (1 is the first)
//   DEZARIDU_ALLOC_FAIL_FROM=N  the Nth and every later allocation fail
//   DEZARIDU_ALLOC_COUNT_FILE=F at a normal exit, the number of allocations asked for is
//                               written to F
// Throwing forms throw std::bad_alloc, nothrow forms give nullptr. Builds for POSIX and for
// Windows.
#ifdef _WIN32
#include <malloc.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

unsigned long long allocations = 0;
unsigned long long failAt = 0;
unsigned long long failFrom = 0;
const char* countFile = nullptr;
bool configured = false;

unsigned long long Number(const char* name) {
  const char* text = std::getenv(name);
  return text ? std::strtoull(text, nullptr, 10) : 0;
}

// Counts one allocation; true when it is to fail.
bool Fails() {
  if (!configured) {
    configured = true;
    failAt = Number("DEZARIDU_ALLOC_FAIL_AT");
    failFrom = Number("DEZARIDU_ALLOC_FAIL_FROM");
    countFile = std::getenv("DEZARIDU_ALLOC_COUNT_FILE");
  }
  ++allocations;
  return allocations == failAt || (failFrom != 0 && allocations >= failFrom);
}

void* Allocate(std::size_t size, std::size_t alignment) {
  if (Fails()) return nullptr;
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
#ifdef _WIN32
  return _aligned_malloc(size, alignment);
#else
  void* p = nullptr;
  return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
#endif
}

// Gives back what Allocate gave: Windows' over-aligned blocks have a free of their own.
void Free(void* p, std::size_t alignment) {
#ifdef _WIN32
  if (alignment > alignof(std::max_align_t)) {
    _aligned_free(p);
    return;
  }
#endif
  (void)alignment;
  std::free(p);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  void* p = Allocate(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

__attribute__((destructor)) void WriteCount() {
  if (countFile == nullptr) return;
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%llu\n", allocations);
  if (n <= 0) return;
#ifdef _WIN32
  HANDLE file = CreateFileA(countFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(n), &written, nullptr);
  CloseHandle(file);
#else
  const int fd = open(countFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  (void)!write(fd, text, static_cast<std::size_t>(n));
  close(fd);
#endif
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, kPlain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t a) noexcept { Free(p, static_cast<std::size_t>(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept {
  Free(p, static_cast<std::size_t>(a));
}
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept {
  Free(p, static_cast<std::size_t>(a));
}
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept {
  Free(p, static_cast<std::size_t>(a));
}
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
  Free(p, static_cast<std::size_t>(a));
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
  Free(p, static_cast<std::size_t>(a));
}
