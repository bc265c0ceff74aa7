#include "engine/store/SqliteMemory.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstring>
#include <new>

#include "engine/core/BlockPool.h"

namespace eng {

namespace {

// Each block starts with the size SQLite asked for; 16 bytes keep the heap's alignment.
constexpr std::size_t kHeader = 16;

std::size_t& AskedOf(void* p) { return *reinterpret_cast<std::size_t*>(static_cast<char*>(p) - kHeader); }

void* Allocate(int n) {
    if (n <= 0) return nullptr;
    void* block = nullptr;
    try {
        block = BlockPool::Allocate(std::size_t(n) + kHeader);
    } catch (const std::bad_alloc&) {
        return nullptr;  // SQLite reports SQLITE_NOMEM
    }
    void* p = static_cast<char*>(block) + kHeader;
    AskedOf(p) = std::size_t(n);
    return p;
}

void Free(void* p) {
    if (!p) return;
    BlockPool::Free(static_cast<char*>(p) - kHeader, AskedOf(p) + kHeader);
}

int Size(void* p) { return p ? int(AskedOf(p)) : 0; }

void* Reallocate(void* p, int n) {
    if (!p) return Allocate(n);
    // A shrink keeps its block: the size recorded stays the one the block was made for.
    if (n <= Size(p)) return p;
    void* grown = Allocate(n);
    if (!grown) return nullptr;
    std::memcpy(grown, p, AskedOf(p));
    Free(p);
    return grown;
}

int Roundup(int n) { return (n + 7) & ~7; }
int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

}  // namespace

bool PoolSqliteMemory() {
    static const sqlite3_mem_methods methods{Allocate, Free, Reallocate, Size, Roundup, Init, Shutdown, nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
}

}  // namespace eng
