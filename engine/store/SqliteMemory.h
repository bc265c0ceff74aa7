#pragma once

namespace eng {

// Hands SQLite's allocations to the block pool instead of malloc: storing a move costs SQLite a few
// dozen small blocks (the record's cells, the statement's registers), which the pool keeps and
// hands out again. Takes effect only before SQLite first starts in the process; returns whether
// it did.
bool PoolSqliteMemory();

}  // namespace eng
