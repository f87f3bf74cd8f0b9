#include "bench/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The helpers stay out of line so the compiler does not pair the replaced
// operators with malloc itself.
namespace {
std::atomic<long long> gAllocations{0};

[[gnu::noinline]] void* Take(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void Give(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t size) { return Take(size); }
void* operator new[](std::size_t size) { return Take(size); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }

namespace bench {
long long Allocations() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace bench
