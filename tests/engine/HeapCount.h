#pragma once
// Counts the heap allocations (malloc from C libraries too) of the thread that makes a HeapCount,
// while it lives, through the address sanitizer's allocator hooks: only in sanitizer builds, where
// HeapCount::kWorks is true; elsewhere a test that counts skips itself. Other threads (one that
// starts meanwhile allocates its own bookkeeping) are not counted.
#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's hook registration (its header does not come with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

class HeapCount {
public:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kWorks = true;
#else
    static constexpr bool kWorks = false;
#endif

    HeapCount() {
        Install();
        Allocations() = 0;
        Counting() = true;
    }
    ~HeapCount() { Counting() = false; }
    HeapCount(const HeapCount&) = delete;
    HeapCount& operator=(const HeapCount&) = delete;

    uint64_t Count() const { return Allocations().load(); }
    // The allocations `work` makes on this thread.
    template <class Work>
    static uint64_t Of(Work&& work) {
        HeapCount count;
        work();
        return count.Count();
    }

private:
    static bool& Counting() {
        static thread_local bool counting = false;
        return counting;
    }
    static std::atomic<uint64_t>& Allocations() {
        static std::atomic<uint64_t> allocations{0};
        return allocations;
    }
    static void OnMalloc(const volatile void*, size_t) {
        if (Counting()) Allocations().fetch_add(1, std::memory_order_relaxed);
    }
    static void OnFree(const volatile void*) {}
    // The runtime takes a few hooks in all: install ours once per process.
    static void Install() {
#if defined(__SANITIZE_ADDRESS__)
        [[maybe_unused]] static const int installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
#endif
    }
};
