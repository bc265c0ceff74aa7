#include "engine/store/SqliteFile.h"

#include <sqlite3.h>

#include "engine/core/Log.h"

namespace eng {

namespace {

StoreErrorKind KindOf(int rc) {
    switch (rc & 0xFF) {
        case SQLITE_NOTADB: return StoreErrorKind::NotADatabase;
        case SQLITE_CORRUPT: return StoreErrorKind::Corrupt;
        // Our statements are fixed; one that does not prepare means the tables are not ours.
        case SQLITE_ERROR: return StoreErrorKind::Corrupt;
        case SQLITE_CANTOPEN: return StoreErrorKind::CannotOpen;
        default: return StoreErrorKind::Io;
    }
}

}  // namespace

SqliteFile::SqliteFile(const std::filesystem::path& path, uint32_t applicationId, int schemaVersion,
                       const char* schema)
    : _path(path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw StoreError(StoreErrorKind::CannotOpen, path.string() + ": is a folder");
    int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string why = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
        sqlite3_close(_db);
        throw StoreError(StoreErrorKind::CannotOpen, path.string() + ": " + why);
    }
    sqlite3_extended_result_codes(_db, 1);
    try {
        Check(applicationId, schemaVersion, schema);
    } catch (...) {
        sqlite3_close_v2(_db);
        throw;
    }
}

SqliteFile::~SqliteFile() { sqlite3_close_v2(_db); }

void SqliteFile::Check(uint32_t applicationId, int schemaVersion, const char* schema) {
    // Another process (a second copy of the game) may hold a write lock for a moment.
    sqlite3_busy_timeout(_db, 1000);
    // Everything up to the schema only reads, so a damaged file is left exactly as it was found.
    {
        SqliteStatement check(*this, "PRAGMA quick_check(1)");
        if (!check.Step("checking the file"))
            throw StoreError(StoreErrorKind::Corrupt, _path.string() + ": the integrity check gave no answer");
        std::string verdict(check.ColumnText(0));
        if (verdict != "ok") throw StoreError(StoreErrorKind::Corrupt, _path.string() + ": damaged: " + verdict);
    }
    int64_t app = PragmaInt("PRAGMA application_id");
    int64_t version = PragmaInt("PRAGMA user_version");
    int64_t objects = PragmaInt("SELECT count(*) FROM sqlite_schema");
    bool fresh = app == 0 && objects == 0;
    if (!fresh && app != int64_t(int32_t(applicationId)))
        throw StoreError(StoreErrorKind::NotADatabase, _path.string() + ": a database of some other program");
    if (version > schemaVersion)
        throw StoreError(StoreErrorKind::CannotOpen, _path.string() + ": written by a newer version (format " +
                                                         std::to_string(version) + ")");

    {
        SqliteStatement wal(*this, "PRAGMA journal_mode=WAL");
        std::string mode = wal.Step("choosing the journal") ? std::string(wal.ColumnText(0)) : "";
        // Without WAL (a file system with no shared memory) a commit still reaches the file before it returns.
        if (mode != "wal") log::Warning(_path.string() + ": journal mode is \"" + mode + "\", not WAL");
    }
    Execute("PRAGMA synchronous=NORMAL");
    if (fresh) {
        SqliteTransaction tx(*this);
        Execute(schema);
        Execute(("PRAGMA application_id=" + std::to_string(int32_t(applicationId))).c_str());
        Execute(("PRAGMA user_version=" + std::to_string(schemaVersion)).c_str());
        tx.Commit();
    }
}

int64_t SqliteFile::PragmaInt(const char* sql) {
    SqliteStatement statement(*this, sql);
    return statement.Step(sql) ? statement.ColumnInt(0) : 0;
}

void SqliteFile::Execute(const char* sql) {
    int rc = sqlite3_exec(_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(rc, sql);
}

void SqliteFile::Fail(int rc, std::string_view doing) const {
    std::string why = sqlite3_errmsg(_db);
    if (why.empty() || why == "not an error") why = sqlite3_errstr(rc);
    throw StoreError(KindOf(rc), _path.string() + ": " + std::string(doing) + ": " + why);
}

SqliteStatement::SqliteStatement(SqliteFile& file, const char* sql) : _file(file) {
    int rc = sqlite3_prepare_v3(file.Handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &_stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(_stmt);
        _stmt = nullptr;
        file.Fail(rc, sql);
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(_stmt); }

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    // Static binding: every caller keeps the text alive until the statement is reset.
    int rc = sqlite3_bind_text(_stmt, index, text.data(), int(text.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK) _file.Fail(rc, "binding a text");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
    int rc = sqlite3_bind_int64(_stmt, index, value);
    if (rc != SQLITE_OK) _file.Fail(rc, "binding a number");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value) {
    int rc = sqlite3_bind_double(_stmt, index, value);
    if (rc != SQLITE_OK) _file.Fail(rc, "binding a number");
    return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, const void* data, size_t size) {
    int rc = sqlite3_bind_blob64(_stmt, index, data, sqlite3_uint64(size), SQLITE_STATIC);
    if (rc != SQLITE_OK) _file.Fail(rc, "binding a document");
    return *this;
}

bool SqliteStatement::Step(std::string_view doing) {
    int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    _file.Fail(rc, doing);
}

int SqliteStatement::Run(std::string_view doing) {
    while (Step(doing)) {
    }
    return sqlite3_changes(_file.Handle());
}

void SqliteStatement::Reset() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

int SqliteStatement::ColumnType(int column) const { return sqlite3_column_type(_stmt, column); }
int64_t SqliteStatement::ColumnInt(int column) const { return sqlite3_column_int64(_stmt, column); }
double SqliteStatement::ColumnDouble(int column) const { return sqlite3_column_double(_stmt, column); }

std::string_view SqliteStatement::ColumnText(int column) const {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(_stmt, column))) : std::string_view();
}

std::string_view SqliteStatement::ColumnBlob(int column) const {
    auto data = static_cast<const char*>(sqlite3_column_blob(_stmt, column));
    return data ? std::string_view(data, size_t(sqlite3_column_bytes(_stmt, column))) : std::string_view();
}

SqliteTransaction::SqliteTransaction(SqliteFile& file) : _file(file) { file.Execute("BEGIN IMMEDIATE"); }

SqliteTransaction::~SqliteTransaction() {
    if (_open) sqlite3_exec(_file.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::Commit() {
    _file.Execute("COMMIT");
    _open = false;
}

}  // namespace eng
