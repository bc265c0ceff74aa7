#include "engine/store/SqliteFile.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/core/Log.h"
#include "engine/store/Aside.h"
#include "engine/store/SqliteMemory.h"
#include "engine/store/WalCheck.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

// Whether the file (or, when it does not exist yet, its folder) cannot be written; access() also
// answers for a read-only disk when the caller is root, whom file permissions do not stop.
bool Unwritable(const fs::path& path) {
    std::error_code ec;
    if (fs::exists(path, ec)) return access(path.c_str(), W_OK) != 0;
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    return access(folder.c_str(), W_OK) != 0;
}

StoreErrorKind KindOf(int rc, const fs::path& path) {
    switch (rc & 0xFF) {
        case SQLITE_NOTADB: return StoreErrorKind::NotADatabase;
        case SQLITE_CORRUPT: return StoreErrorKind::Corrupt;
        // Our statements are fixed; one that does not prepare means the tables are not ours.
        case SQLITE_ERROR: return StoreErrorKind::Corrupt;
        case SQLITE_READONLY: return StoreErrorKind::ReadOnly;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return StoreErrorKind::Locked;
        case SQLITE_CANTOPEN:
            return !path.empty() && Unwritable(path) ? StoreErrorKind::ReadOnly : StoreErrorKind::CannotOpen;
        default: return StoreErrorKind::Io;
    }
}

// SQLite replays a log up to its first damaged frame and drops the rest without a word; a copy of
// the log as it was found keeps what the dropped frames held.
void KeepDamagedLog(const fs::path& file) {
    fs::path wal = file.string() + "-wal";
    WalCheck log = WalCheck::Of(wal);
    if (!log.damaged) return;
    std::ifstream in(wal, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    std::optional<fs::path> copy = Aside::Copy(wal, "damaged", bytes, error);
    std::string what = wal.string() + " is damaged (" + log.why + "): the " + std::to_string(log.commitsKept) +
                       " commits before it are kept, " + std::to_string(log.framesLost) + " frames after it are lost";
    if (copy)
        log::Error(what + "; kept a copy as " + copy->string());
    else
        log::Error(what + "; no copy could be kept: " + error);
}

// A path as an SQLite URI: everything but unreserved characters and "/" percent-encoded.
std::string Uri(const fs::path& path, const char* query) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(path).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}

#ifdef __EMSCRIPTEN__
// The browser's file system has no shared memory for WAL's index, and the page's storage receives
// the data folder as whole files, copied between frames: with a rollback journal that is deleted
// at each commit, the database file alone is complete whenever a copy is taken.
constexpr const char* JournalMode = "delete";
#else
constexpr const char* JournalMode = "wal";
#endif

void (*g_commitObserver)() = nullptr;

int OnCommit(void*) {
    if (g_commitObserver) g_commitObserver();
    return 0;  // the commit goes ahead
}

}  // namespace

void SqliteFile::SetCommitObserver(void (*observer)()) { g_commitObserver = observer; }

SqliteFile::SqliteFile(const fs::path& path, uint32_t applicationId, int schemaVersion, const char* schema)
    : _path(path) {
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw StoreError(StoreErrorKind::CannotOpen, path.string() + ": is a folder");
    Aside::ClearStrangeCompanions(path);
    // An empty file is a new database to SQLite, but this one was emptied: its log holds commits.
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 &&
        fs::is_regular_file(path.string() + "-wal", ec) && fs::file_size(path.string() + "-wal", ec) > 0)
        throw StoreError(StoreErrorKind::Corrupt, path.string() + ": empty, while its log is not");
    KeepDamagedLog(path);
    Connect(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_commit_hook(_db, &OnCommit, nullptr);
    try {
        // SQLite opens a file it may not write read-only, without a word; every save would fail.
        if (sqlite3_db_readonly(_db, "main") == 1)
            throw StoreError(StoreErrorKind::ReadOnly, path.string() + ": the file cannot be written");
        Check(applicationId, schemaVersion, schema);
    } catch (...) {
        sqlite3_close_v2(_db);
        throw;
    }
}

SqliteFile::SqliteFile(InMemory memory, const fs::path& source, uint32_t applicationId, int schemaVersion,
                       const char* schema)
    : _path(source), _inMemory(true) {
    Connect(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
        std::error_code ec;
        if (memory.copy && fs::is_regular_file(source, ec)) CopyFrom(source);
        Check(applicationId, schemaVersion, schema);
    } catch (...) {
        sqlite3_close_v2(_db);
        throw;
    }
}

SqliteFile::~SqliteFile() { sqlite3_close_v2(_db); }

void SqliteFile::Connect(const std::string& name, int flags) {
    // Before SQLite's first start in the process, which the first open makes.
    [[maybe_unused]] static const bool pooled = PoolSqliteMemory();
    // Each connection would otherwise set aside twenty pages of cache up front; our files are a
    // few pages, so the cache takes pages one by one as they are read.
    [[maybe_unused]] static const bool pagesOnDemand = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
    int rc = sqlite3_open_v2(name.c_str(), &_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
        sqlite3_close(_db);
        _db = nullptr;
        throw StoreError(KindOf(rc, _inMemory ? fs::path() : _path), _path.string() + ": " + why);
    }
    sqlite3_extended_result_codes(_db, 1);
}

void SqliteFile::CopyFrom(const fs::path& source) {
    // A file on a read-only or full disk opens for reading only while its log and shared-memory
    // companions can be used or made; without them it is read as it stands, its log left alone.
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* from = nullptr;
        int rc = sqlite3_open_v2(Uri(source, query).c_str(), &from, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(_db, "main", from, "main");
            rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(_db);
            if (backup) sqlite3_backup_finish(backup);
        }
        std::string why = sqlite3_errstr(rc);
        sqlite3_close(from);
        if (rc == SQLITE_DONE) return;
        if (std::string_view(query) != "mode=ro")
            throw StoreError(KindOf(rc, fs::path()), source.string() + ": reading a copy: " + why);
    }
}

bool SqliteFile::OutsideTransaction() const { return sqlite3_get_autocommit(_db) != 0; }

bool SqliteFile::FoldLog() {
    if (_inMemory) return false;
    int logFrames = 0, folded = 0;
    int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &folded);
    return rc == SQLITE_OK;
}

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

    if (!_inMemory) {
        SqliteStatement journal(*this, (std::string("PRAGMA journal_mode=") + JournalMode).c_str());
        std::string mode = journal.Step("choosing the journal") ? std::string(journal.ColumnText(0)) : "";
        // Without WAL (a file system with no shared memory) a commit still reaches the file before it returns.
        if (mode != JournalMode)
            log::Warning(_path.string() + ": journal mode is \"" + mode + "\", not " + JournalMode);
        Execute("PRAGMA synchronous=NORMAL");
        Execute(("PRAGMA wal_autocheckpoint=" + std::to_string(kCheckpointPages)).c_str());
        Execute(("PRAGMA journal_size_limit=" + std::to_string(kLogSizeLimit)).c_str());
    }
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
    throw StoreError(KindOf(rc, _inMemory ? fs::path() : _path), _path.string() + ": " + std::string(doing) + ": " + why);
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
