#pragma once
#include <cstddef>
#include <functional>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

// Small blocks that come and go with every move and every animation (coroutine frames, tweens)
// are kept by size once freed and handed out again, so that steady play does not go to the heap
// for them. A block larger than the biggest kept size comes from the heap as usual. Any thread.
namespace BlockPool {
void* Allocate(std::size_t size);
// `size` is the size the block was asked for.
void Free(void* block, std::size_t size) noexcept;
}  // namespace BlockPool

// A standard allocator over the pool, for std::allocate_shared and containers of small nodes.
template <class T>
struct PoolAllocator {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the pool's blocks have the heap's alignment");
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(BlockPool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { BlockPool::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
};

// A vector of a few small elements whose storage comes from the pool.
template <class T>
using PoolVector = std::vector<T, PoolAllocator<T>>;

// A map whose entries come and go while the game plays (a ball rented per fall, a sound per
// merge): its nodes come from the pool.
template <class K, class V>
using PoolMap = std::unordered_map<K, V, std::hash<K>, std::equal_to<K>, PoolAllocator<std::pair<const K, V>>>;

}  // namespace eng
