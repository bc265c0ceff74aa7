#include "engine/core/BlockPool.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// A kept block stays poisoned past its link to the next, so that a use after its end is still caught
// and the leak checker still follows the chain.
extern "C" void __asan_poison_memory_region(void const volatile* address, std::size_t size);
extern "C" void __asan_unpoison_memory_region(void const volatile* address, std::size_t size);
#define LINKFALL_POISON(p, n) __asan_poison_memory_region((p), (n))
#define LINKFALL_UNPOISON(p, n) __asan_unpoison_memory_region((p), (n))
#else
#define LINKFALL_POISON(p, n) ((void)(p), (void)(n))
#define LINKFALL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace eng::BlockPool {

namespace {

constexpr std::size_t kStep = 64;      // sizes are kept in steps of this many bytes
// Up to 8 KiB: tweens are a few hundred bytes, but a move handler's frame keeps the board, its
// chain and its try blocks across its waits, a few kilobytes.
constexpr std::size_t kClasses = 129;

struct Kept {
    Kept* next;
};

// A class that runs dry has met a new peak of its blocks in use; it grows by a quarter of what it
// has made so far, in one allocation, so that play climbing to its next peak (a longer chain, a
// first level-up) comes back to the heap a few times rather than once per block. A batch stays
// under this many bytes.
constexpr std::size_t kBatchBytes = 16 * 1024;

struct Pool {
    std::mutex mutex;
    std::array<Kept*, kClasses> heads{};
    std::array<std::size_t, kClasses> made{};
};

// Never torn down, so a task or tween that ends during the exit still has its pool (a mutex has
// a destructor to run in some standard libraries: the browser build's has).
Pool& ThePool() {
    alignas(Pool) static unsigned char storage[sizeof(Pool)];
    static Pool* pool = ::new (storage) Pool;
    return *pool;
}

// 0 for a size that is not kept.
std::size_t ClassOf(std::size_t size) {
    std::size_t c = (size + kStep - 1) / kStep;
    return c < kClasses ? c : 0;
}

}  // namespace

void* Allocate(std::size_t size) {
    std::size_t c = ClassOf(size);
    if (c == 0) return ::operator new(size);
    Pool& pool = ThePool();
    const std::size_t bytes = c * kStep;
    std::lock_guard lock(pool.mutex);
    if (Kept* kept = pool.heads[c]) {
        LINKFALL_UNPOISON(kept + 1, bytes - sizeof(Kept));
        pool.heads[c] = kept->next;
        return kept;
    }
    const std::size_t count = std::clamp<std::size_t>(pool.made[c] / 4, 1, std::max<std::size_t>(1, kBatchBytes / bytes));
    auto* batch = static_cast<unsigned char*>(::operator new(count * bytes));
    pool.made[c] += count;
    // The first block is the one asked for; the others wait in the class's list.
    for (std::size_t i = count - 1; i > 0; --i) {
        auto* kept = reinterpret_cast<Kept*>(batch + i * bytes);
        kept->next = pool.heads[c];
        LINKFALL_POISON(kept + 1, bytes - sizeof(Kept));
        pool.heads[c] = kept;
    }
    return batch;
}

void Free(void* block, std::size_t size) noexcept {
    std::size_t c = ClassOf(size);
    if (c == 0) return ::operator delete(block, size);
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    auto* kept = static_cast<Kept*>(block);
    kept->next = pool.heads[c];
    LINKFALL_POISON(kept + 1, c * kStep - sizeof(Kept));
    pool.heads[c] = kept;
}

}  // namespace eng::BlockPool
