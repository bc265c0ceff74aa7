/*
 * Keeps cash-out reviews and analytics batches in SQLite. Opening a store creates the tables if
 * needed; after that each public call takes the store's lock, prepares a statement, binds its
 * values and steps it. The lock is held for the whole call, since all calls share one connection.
 * SQLite failures leave as StoreError, with the statement finalized on the way out.
 */
#include "center_store.h"

#include <sqlite3.h>

namespace center {

namespace {

// Runs at each opening, and IF NOT EXISTS leaves existing tables alone. A column added here
// therefore does not reach a database file that already has the table.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS reviews (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  received_ms INTEGER NOT NULL,
  game_id TEXT NOT NULL,
  pn TEXT NOT NULL,
  device_id TEXT NOT NULL,
  amount INTEGER NOT NULL,
  paypal_account TEXT NOT NULL,
  email TEXT NOT NULL,
  item_name TEXT NOT NULL,
  item_value INTEGER NOT NULL,
  config_version TEXT NOT NULL,
  achievement TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS track_batches (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  received_ms INTEGER NOT NULL,
  api_version TEXT NOT NULL,
  body_raw_size INTEGER NOT NULL,
  log_count INTEGER NOT NULL,
  body TEXT NOT NULL
);
)sql";

// Owns one prepared statement for the length of a call. Parameters are bound by index from 1,
// while result columns are read from 0.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : _db(db) {
    // A throw here skips the destructor, but SQLite sets the statement to null when preparing
    // fails, so nothing is left to finalize.
    if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) Fail("prepare");
  }
  ~Statement() { sqlite3_finalize(_stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK) Fail("bind");
    return *this;
  }
  Statement& Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not outlive this
    // call.
    if (sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
      Fail("bind");
    }
    return *this;
  }
  // True while a row is available.
  bool Step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    // Anything but a row or normal completion throws, including a database still locked after the
    // busy timeout.
    if (rc != SQLITE_DONE) Fail("write");
    return false;
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(_stmt, column); }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
    // A NULL column gives a null pointer and becomes an empty string. The byte count is asked for
    // after the text, as it then measures that same UTF-8 form, and it keeps embedded zero bytes.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column))) : std::string();
  }

 private:
  [[noreturn]] void Fail(const char* what) const {
    // The message belongs to the connection's latest call, so it must be read before any other
    // call on it.
    throw StoreError(std::string("database ") + what + " failed: " + sqlite3_errmsg(_db));
  }

  sqlite3* _db;
  sqlite3_stmt* _stmt = nullptr;
};

}  // namespace

void CenterStore::Closer::operator()(sqlite3* db) const { sqlite3_close(db); }

CenterStore::CenterStore(const std::string& path) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // SQLite usually hands out a handle even when opening fails. Storing it before the check lets
  // the throw below still close it.
  _db.reset(db);
  if (rc != SQLITE_OK) {
    // Without a handle, as when memory ran out, the text can come only from the result code.
    throw StoreError("cannot open database " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
  }
  // Another process holding the file briefly should delay a request, not fail it.
  sqlite3_busy_timeout(db, 500);
  char* error = nullptr;
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
    // Copied first, because the next line frees SQLite's buffer.
    const std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw StoreError("cannot prepare database " + path + ": " + message);
  }
}

CenterStore::~CenterStore() = default;

std::int64_t CenterStore::AddReview(const ReviewRequest& request, std::int64_t receivedMs) {
  std::lock_guard guard(_lock);
  Statement insert(_db.get(),
                   "INSERT INTO reviews (received_ms, game_id, pn, device_id, amount, paypal_account, email, item_name,"
                   " item_value, config_version, achievement) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.Bind(1, receivedMs)
      .Bind(2, request.gameId)
      .Bind(3, request.pn)
      .Bind(4, request.deviceId)
      .Bind(5, std::int64_t{request.amount})
      .Bind(6, request.paypalAccount)
      .Bind(7, request.email)
      .Bind(8, request.itemName)
      .Bind(9, std::int64_t{request.itemValue})
      .Bind(10, request.configVersion)
      .Bind(11, request.achievement.dump())
      .Step();
  // The last row id belongs to the connection and not to the statement. The lock, still held,
  // keeps another review or batch insert from changing it first.
  return sqlite3_last_insert_rowid(_db.get());
}

std::int64_t CenterStore::ReviewCount() const {
  std::lock_guard guard(_lock);
  Statement count(_db.get(), "SELECT COUNT(*) FROM reviews");
  // COUNT without GROUP BY yields one row even for an empty table, so the result needs no check.
  count.Step();
  return count.Int(0);
}

std::optional<StoredReview> CenterStore::FindReview(std::int64_t id) const {
  std::lock_guard guard(_lock);
  Statement select(_db.get(),
                   "SELECT received_ms, game_id, pn, device_id, amount, paypal_account, email, item_name, item_value,"
                   " config_version, achievement FROM reviews WHERE id = ?");
  select.Bind(1, id);
  if (!select.Step()) return std::nullopt;
  StoredReview review;
  review.id = id;
  // Column numbers follow the SELECT list above, so reordering that list means renumbering these
  // reads.
  review.receivedMs = select.Int(0);
  ReviewRequest& r = review.request;
  r.gameId = select.Text(1);
  r.pn = select.Text(2);
  r.deviceId = select.Text(3);
  r.amount = static_cast<std::int32_t>(select.Int(4));
  r.paypalAccount = select.Text(5);
  r.email = select.Text(6);
  r.itemName = select.Text(7);
  r.itemValue = static_cast<std::int32_t>(select.Int(8));
  r.configVersion = select.Text(9);
  // Stored text that is not JSON gives a discarded value here instead of an exception.
  r.achievement = Json::parse(select.Text(10), nullptr, false);
  return review;
}

void CenterStore::AddTrackBatch(const TrackBatch& batch, const std::string& body, std::int64_t receivedMs) {
  std::lock_guard guard(_lock);
  Statement insert(_db.get(),
                   "INSERT INTO track_batches (received_ms, api_version, body_raw_size, log_count, body)"
                   " VALUES (?, ?, ?, ?, ?)");
  insert.Bind(1, receivedMs)
      .Bind(2, batch.apiVersion)
      .Bind(3, batch.bodyRawSize)
      .Bind(4, static_cast<std::int64_t>(batch.logCount))
      .Bind(5, body)
      .Step();
}

TrackCounts CenterStore::CountTrack() const {
  std::lock_guard guard(_lock);
  // SUM over no rows is NULL, which COALESCE turns into 0. Two batches of 3 and 5 logs give 2 and
  // 8.
  Statement count(_db.get(), "SELECT COUNT(*), COALESCE(SUM(log_count), 0) FROM track_batches");
  count.Step();
  return {count.Int(0), count.Int(1)};
}

}  // namespace center
