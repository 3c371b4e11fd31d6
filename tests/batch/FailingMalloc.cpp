// Preloaded into deterrence-batch by its end-to-end test: from the moment a block of at least
// $BATCH_FAIL_ALLOCATIONS_FROM bytes is asked for, that and every later allocation of that
// size fails, as when memory runs out. Smaller blocks (start-up, messages) still succeed, so
// the program gets to report it.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::size_t failFrom = 0;  // 0: never

__attribute__((constructor)) void ReadLimit() {
  if (const char* text = std::getenv("BATCH_FAIL_ALLOCATIONS_FROM")) {
    failFrom = std::strtoull(text, nullptr, 10);
  }
}

bool Fails(std::size_t size) {
  if (failFrom == 0 || size < failFrom) return false;
  errno = ENOMEM;
  return true;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return Fails(size) ? nullptr : __libc_malloc(size); }

void* calloc(std::size_t count, std::size_t size) {
  return count != 0 && Fails(count * size) ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) {
  return Fails(size) ? nullptr : __libc_realloc(block, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return Fails(size) ? nullptr : __libc_memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
  if (Fails(size)) return ENOMEM;
  *block = __libc_memalign(alignment, size);
  return *block ? 0 : ENOMEM;
}

}  // extern "C"
