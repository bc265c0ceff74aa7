#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/store/StoreError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// One SQLite database file as both stores use it: checked on open, in WAL mode (a rollback journal
// in the browser, which has no shared memory for WAL's index) with synchronous=NORMAL, so that a
// commit has reached the operating system when it returns and an application crash cannot lose
// it. The log is folded into the file every few commits and kept small, so a damaged log costs
// only the last few commits and the log can never fill the disk. Every SQLite failure becomes a
// StoreError.
class SqliteFile {
public:
    // Commits the log may hold before it is folded into the file: about two moves of play.
    static constexpr int kCheckpointPages = 8;
    // What the log file is cut back to after it was folded in.
    static constexpr int64_t kLogSizeLimit = 64 * 1024;

    struct InMemory {
        bool copy = true;  // start as a copy of the file
    };

    // `applicationId` marks files made by this program; a database with another mark is refused
    // rather than altered. `schema` creates the tables of a new file. A "-wal" or "-shm" entry that
    // is not a regular file is moved aside first; a log that stops short is copied aside (SQLite
    // replays what comes before the damage). A file, folder or disk that cannot be written is
    // refused with ReadOnly.
    SqliteFile(const std::filesystem::path& path, uint32_t applicationId, int schemaVersion, const char* schema);
    // A database in memory holding a copy of `source` as it is now (log included), or a new one when
    // there is no such file or no copy is asked for. Nothing reaches any file; Path() still names
    // `source`.
    SqliteFile(InMemory memory, const std::filesystem::path& source, uint32_t applicationId, int schemaVersion,
               const char* schema);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Called for every commit of every file, before it returns (the browser build copies its data
    // folder to the page's storage after a commit). Null: nobody is told.
    static void SetCommitObserver(void (*observer)());

    sqlite3* Handle() const { return _db; }
    const std::filesystem::path& Path() const { return _path; }
    bool IsInMemory() const { return _inMemory; }

    void Execute(const char* sql);
    // Throws the StoreError that matches SQLite's result code `rc`.
    [[noreturn]] void Fail(int rc, std::string_view doing) const;

    // Runs `write` (one whole write, outside any transaction). When it fails for want of room or on
    // an input/output error, the log is folded into the file and cut to nothing, and `write` runs
    // once more; its second failure goes on to the caller.
    template <class F>
    decltype(auto) Writing(F&& write) {
        if (!OutsideTransaction()) return write();
        try {
            return write();
        } catch (const StoreError& e) {
            if (e.Kind() != StoreErrorKind::Io || !FoldLog()) throw;
        }
        return write();
    }
    // Folds the whole log into the file and cuts it to nothing; false when that did not complete.
    bool FoldLog();

private:
    void Connect(const std::string& name, int flags);
    void Check(uint32_t applicationId, int schemaVersion, const char* schema);
    void CopyFrom(const std::filesystem::path& source);
    int64_t PragmaInt(const char* sql);
    bool OutsideTransaction() const;

    std::filesystem::path _path;
    sqlite3* _db = nullptr;
    bool _inMemory = false;
};

// A prepared statement that is reset after each use, so that no read stays open between calls.
class SqliteStatement {
public:
    SqliteStatement(SqliteFile& file, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& Bind(int index, int64_t value);
    SqliteStatement& Bind(int index, double value);
    SqliteStatement& BindBlob(int index, const void* data, size_t size);
    // True while a row is available; false when the statement is done.
    bool Step(std::string_view doing);
    // Runs a statement that returns no rows; the number of rows it changed.
    int Run(std::string_view doing);
    void Reset();

    int ColumnType(int column) const;
    int64_t ColumnInt(int column) const;
    double ColumnDouble(int column) const;
    std::string_view ColumnText(int column) const;
    std::string_view ColumnBlob(int column) const;

private:
    SqliteFile& _file;
    sqlite3_stmt* _stmt = nullptr;
};

// Resets a statement when the scope that used it ends, however it ends.
class StatementUse {
public:
    explicit StatementUse(SqliteStatement& statement) : _statement(statement) {}
    ~StatementUse() { _statement.Reset(); }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    SqliteStatement* operator->() { return &_statement; }

private:
    SqliteStatement& _statement;
};

// A write transaction that rolls back unless committed.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteFile& file);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void Commit();

private:
    SqliteFile& _file;
    bool _open = true;
};

}  // namespace eng
