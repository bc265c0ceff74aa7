/*
 * Stores JSON documents as BSON rows in one SQLite table, keyed by collection and integer id.
 * Documents encoded from Json and bytes handed in by a caller both pass CheckBson before a
 * prepared statement writes them. Put does not throw when writing to the file fails with a
 * StoreError: it keeps the document in _pending, and the next Put or Flush tries the whole queue
 * in one transaction. FindById walks the stored bytes before decoding them, while RawById returns
 * them as they are.
 */
#include "engine/store/DocumentStore.h"

#include <sqlite3.h>

#include <cstring>
#include <optional>

#include "engine/store/SqliteFile.h"

namespace eng {

namespace {

constexpr uint32_t kApplicationId = 0x4C4B4644;  // "LKFD"
constexpr int kSchemaVersion = 1;
constexpr const char* kSchema =
    "CREATE TABLE documents(collection TEXT NOT NULL, id INTEGER NOT NULL, body BLOB NOT NULL,"
    " PRIMARY KEY(collection, id)) WITHOUT ROWID";

// How deeply documents may nest, on write and on read.
constexpr int kMaxDepth = 64;

std::string Where(std::string_view collection, int64_t id) {
    return std::string(collection) + "/" + std::to_string(id);
}

// Walks a BSON document without decoding it: every save of a move passes here, and a decoded copy
// would cost hundreds of allocations a move. Checks lengths, terminators and element types down
// to nested documents; `id` receives the top level's integer "_id" when there is one.
class BsonWalk {
public:
    explicit BsonWalk(std::span<const uint8_t> bytes) : _b(bytes) {}

    // Checks the document that starts at `at` and must end by `limit`. It consists of a four-byte
    // length that counts itself, the elements and a closing zero, so the smallest one is the 5
    // bytes 05 00 00 00 00.
    bool Document(size_t at, size_t limit, int depth, std::optional<int64_t>* id) {
        if (depth > kMaxDepth || at + 5 > limit) return false;
        const int64_t length = Int32(at);
        // The order matters: a negative length fails the first test, before the cast to size_t
        // would make it huge. The closing zero is read only once the length is known to fit.
        if (length < 5 || at + size_t(length) > limit || _b[at + size_t(length) - 1] != 0) return false;
        const size_t end = at + size_t(length) - 1;
        size_t p = at + 4;
        while (p < end) {
            const uint8_t type = _b[p++];
            const size_t name = p;
            while (p < end && _b[p] != 0) ++p;
            if (p >= end) return false;
            // Nested documents are walked with a null `id`, so an inner "_id" is never mistaken
            // for the document's own.
            const bool isId = id && p - name == 3 && std::memcmp(&_b[name], "_id", 3) == 0;
            ++p;
            // Remembered because Skip moves p past the value.
            const size_t value = p;
            if (!Skip(type, p, end, depth)) return false;
            // Read only after Skip has found the value's bytes to lie inside the document. An
            // "_id" of another type leaves `id` as it was.
            if (isId) {
                if (type == 0x10) *id = Int32(value);
                else if (type == 0x12) *id = Int64(value);
            }
        }
        return p == end;
    }

private:
    // Moves p past one value, or fails if it would run beyond `end`. A type not listed fails too,
    // as its size is not known here. After a failure p may lie past `end`, which is harmless
    // because the walk stops at once.
    bool Skip(uint8_t type, size_t& p, size_t end, int depth) {
        auto fixed = [&](size_t n) { return (p += n) <= end; };
        switch (type) {
            case 0x01: case 0x09: case 0x11: case 0x12: return fixed(8);
            case 0x10: return fixed(4);
            case 0x07: return fixed(12);
            // A boolean is one byte, and only 0 and 1 are valid.
            case 0x08: return p < end && _b[p] <= 1 && fixed(1);
            case 0x0A: return true;
            case 0x02: {
                if (p + 4 > end) return false;
                const int64_t n = Int32(p);
                // A string's length counts its closing zero but not the length field, so it is at
                // least 1. "hi" is 03 00 00 00 68 69 00 and moves p by 4 + 3 = 7.
                if (n < 1 || p + 4 + size_t(n) > end || _b[p + 4 + size_t(n) - 1] != 0) return false;
                return fixed(4 + size_t(n));
            }
            case 0x05: {
                if (p + 5 > end) return false;
                const int64_t n = Int32(p);
                // The 5 covers the length field and the subtype byte. The length counts neither,
                // so 0 is valid here.
                return n >= 0 && fixed(5 + size_t(n));
            }
            case 0x03: case 0x04: {
                // Embedded documents and arrays share one layout. Document takes its position by
                // value, so p is moved afterwards, by the length it has just checked.
                if (!Document(p, end, depth + 1, nullptr)) return false;
                return fixed(size_t(Int32(p)));
            }
            default: return false;
        }
    }
    int64_t Int32(size_t at) const {
        uint32_t v = 0;
        // BSON is little-endian, so the highest byte is taken first, whatever the host's byte
        // order: 10 00 00 00 gives 16. The cast below restores the sign, so FF FF FF FF gives -1.
        for (int i = 3; i >= 0; --i) v = v << 8 | _b[at + size_t(i)];
        return int32_t(v);
    }
    int64_t Int64(size_t at) const {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = v << 8 | _b[at + size_t(i)];
        return int64_t(v);
    }
    std::span<const uint8_t> _b;
};

}  // namespace

std::unique_ptr<DocumentStore> DocumentStore::Open(const std::filesystem::path& file) {
    return std::make_unique<DocumentStore>(file);
}

std::unique_ptr<DocumentStore> DocumentStore::InMemory(const std::filesystem::path& file, bool copy) {
    return std::make_unique<DocumentStore>(
        std::make_unique<SqliteFile>(SqliteFile::InMemory{copy}, file, kApplicationId, kSchemaVersion, kSchema));
}

DocumentStore::DocumentStore(const std::filesystem::path& file)
    : DocumentStore(std::make_unique<SqliteFile>(file, kApplicationId, kSchemaVersion, kSchema)) {}

// These five statements are prepared once and borrowed through StatementUse for each call.
// Listing, dropping and renaming collections prepare their own each time.
DocumentStore::DocumentStore(std::unique_ptr<SqliteFile> file) : _file(std::move(file)) {
    _upsert = std::make_unique<SqliteStatement>(
        *_file, "INSERT INTO documents(collection, id, body) VALUES(?, ?, ?)"
                " ON CONFLICT(collection, id) DO UPDATE SET body = excluded.body");
    _insert = std::make_unique<SqliteStatement>(*_file, "INSERT INTO documents(collection, id, body) VALUES(?, ?, ?)");
    _update = std::make_unique<SqliteStatement>(*_file, "UPDATE documents SET body = ? WHERE collection = ? AND id = ?");
    _find = std::make_unique<SqliteStatement>(*_file, "SELECT body FROM documents WHERE collection = ? AND id = ?");
    _exists = std::make_unique<SqliteStatement>(*_file, "SELECT 1 FROM documents WHERE collection = ? LIMIT 1");
}

// Statements go before the file that prepared them.
DocumentStore::~DocumentStore() {
    _insert.reset();
    _update.reset();
    _upsert.reset();
    _find.reset();
    _exists.reset();
}

const std::filesystem::path& DocumentStore::Path() const { return _file->Path(); }
bool DocumentStore::IsInMemory() const { return _file->IsInMemory(); }

// A collection has no record of its own: it exists exactly as long as some row carries its name.
bool DocumentStore::CollectionExists(std::string_view name) {
    StatementUse use(*_exists);
    use->Bind(1, name);
    return use->Step("looking for a collection");
}

std::vector<std::string> DocumentStore::Collections() {
    SqliteStatement list(*_file, "SELECT DISTINCT collection FROM documents ORDER BY collection");
    std::vector<std::string> names;
    while (list.Step("listing collections")) names.emplace_back(list.ColumnText(0));
    return names;
}

bool DocumentStore::Drop(std::string_view name) {
    SqliteStatement drop(*_file, "DELETE FROM documents WHERE collection = ?");
    drop.Bind(1, name);
    return drop.Run("dropping a collection") > 0;
}

bool DocumentStore::Rename(std::string_view from, std::string_view to) {
    if (from == to) return false;
    SqliteTransaction tx(*_file);
    // Moving rows into an occupied collection would mix the two, or break the primary key where
    // both hold the same id. The early return leaves the transaction uncommitted.
    if (CollectionExists(to)) return false;
    SqliteStatement rename(*_file, "UPDATE documents SET collection = ? WHERE collection = ?");
    rename.Bind(1, to).Bind(2, from);
    bool renamed = rename.Run("renaming a collection") > 0;
    tx.Commit();
    return renamed;
}

// Returns a reference to the shared _buffer, which the next call overwrites, so the bytes must be
// stored before another document is encoded.
const std::vector<uint8_t>& DocumentStore::Encode(int64_t id, const Json& document) {
    if (!document.is_object())
        throw StoreError(StoreErrorKind::BadDocument, "document " + std::to_string(id) + " is not an object");
    // to_bson appends to the vector, so bytes of the previous document would otherwise stay in
    // front.
    _buffer.clear();
    auto idField = document.find("_id");
    if (idField == document.end()) {
        // The caller's document is const, so the id goes into a copy; one that already carries its
        // "_id" is encoded without copying.
        Json withId = document;
        withId["_id"] = id;
        Json::to_bson(withId, _buffer);
        CheckBson(id, _buffer);
        return _buffer;
    }
    int64_t stored = 0;
    // An "_id" that disagrees with the row's key is refused, not corrected, so that key and body
    // cannot tell different stories.
    if (!AsInt64(*idField, stored) || stored != id)
        throw StoreError(StoreErrorKind::BadDocument,
                         "document " + std::to_string(id) + " carries the \"_id\" " + idField->dump());
    Json::to_bson(document, _buffer);
    // Also refuses nesting deeper than FindById would accept, so such a document fails when
    // written and not when read.
    CheckBson(id, _buffer);
    return _buffer;
}

void DocumentStore::Insert(std::string_view collection, int64_t id, const Json& document) {
    InsertBody(collection, id, Encode(id, document));
}

void DocumentStore::CheckBson(int64_t id, std::span<const uint8_t> bson) const {
    std::optional<int64_t> stored;
    if (!BsonWalk(bson).Document(0, bson.size(), 0, &stored))
        throw StoreError(StoreErrorKind::BadDocument, "document " + std::to_string(id) + " is not BSON");
    // Comparing an empty optional with a number gives unequal, so a missing or non-integer "_id"
    // fails here just as a wrong one does.
    if (stored != id)
        throw StoreError(StoreErrorKind::BadDocument, "document " + std::to_string(id) + " lacks the \"_id\" " +
                                                          std::to_string(id));
}

void DocumentStore::InsertBson(std::string_view collection, int64_t id, std::span<const uint8_t> bson) {
    CheckBson(id, bson);
    InsertBody(collection, id, bson);
}

// Changes an existing row only; false means that no document has this key.
bool DocumentStore::UpdateBson(std::string_view collection, int64_t id, std::span<const uint8_t> bson) {
    CheckBson(id, bson);
    return _file->Writing([&] {
        StatementUse use(*_update);
        use->BindBlob(1, bson.data(), bson.size()).Bind(2, collection).Bind(3, id);
        return use->Run("updating a document") > 0;
    });
}

void DocumentStore::InsertBody(std::string_view collection, int64_t id, std::span<const uint8_t> body) {
    _file->Writing([&] {
        StatementUse use(*_insert);
        use->Bind(1, collection).Bind(2, id).BindBlob(3, body.data(), body.size());
        try {
            use->Run("inserting a document");
        } catch (const StoreError&) {
            // The low byte of an extended code is the primary one: a primary key violation is
            // 1555, and 1555 & 0xFF is 19, SQLITE_CONSTRAINT. Other failures are passed on
            // unchanged.
            if ((sqlite3_extended_errcode(_file->Handle()) & 0xFF) == SQLITE_CONSTRAINT)
                throw StoreError(StoreErrorKind::DuplicateId, _file->Path().string() + ": " + Where(collection, id) +
                                                                  " already exists");
            throw;
        }
    });
}

bool DocumentStore::Update(std::string_view collection, int64_t id, const Json& document) {
    const auto& body = Encode(id, document);
    return _file->Writing([&] {
        StatementUse use(*_update);
        use->BindBlob(1, body.data(), body.size()).Bind(2, collection).Bind(3, id);
        return use->Run("updating a document") > 0;
    });
}

// Checks nothing itself: Put has run CheckBson on the bytes, whether they come directly or by way
// of _pending.
void DocumentStore::Upsert(std::string_view collection, int64_t id, std::span<const uint8_t> body) {
    StatementUse use(*_upsert);
    use->Bind(1, collection).Bind(2, id).BindBlob(3, body.data(), body.size());
    use->Run("storing a document");
}

// Holds one entry per key with the latest body: if id 7 is kept twice, one entry with the second
// body remains. The bytes are copied, as they must outlive the caller's span.
void DocumentStore::Keep(std::string_view collection, int64_t id, std::span<const uint8_t> body) {
    for (PendingWrite& p : _pending)
        if (p.collection == collection && p.id == id) {
            p.body.assign(body.begin(), body.end());
            return;
        }
    _pending.push_back({std::string(collection), id, std::vector<uint8_t>(body.begin(), body.end())});
}

bool DocumentStore::Put(std::string_view collection, int64_t id, std::span<const uint8_t> bson) {
    CheckBson(id, bson);
    if (_file->IsInMemory()) {
        Upsert(collection, id, bson);
        // The document can be read back from memory, but false tells the caller that it has not
        // reached the file.
        _lastFailure = _file->Path().string() + ": kept in memory only";
        return false;
    }
    // While older writes wait, a new one must join them. Written directly, it could be overwritten
    // by an older body of the same id when the queue is flushed later.
    if (!_pending.empty()) {
        Keep(collection, id, bson);
        return Flush();
    }
    try {
        _file->Writing([&] { Upsert(collection, id, bson); });
        return true;
    } catch (const StoreError& e) {
        Keep(collection, id, bson);
        _lastFailure = e.what();
        return false;
    }
}

bool DocumentStore::Flush() {
    if (_pending.empty()) return true;
    if (_file->IsInMemory()) return false;
    try {
        _file->Writing([&] {
            // One transaction for the whole queue: if any write throws, Commit is not reached and
            // _pending stays complete for the next try. Upserts allow the same entries to be
            // written again.
            SqliteTransaction tx(*_file);
            for (const PendingWrite& p : _pending) Upsert(p.collection, p.id, p.body);
            tx.Commit();
        });
    } catch (const StoreError& e) {
        _lastFailure = e.what();
        return false;
    }
    _pending.clear();
    return true;
}

// Asks the database only, so a write still waiting in _pending is not seen. An absent document
// gives an empty result, a damaged one throws Corrupt.
std::optional<Json> DocumentStore::FindById(std::string_view collection, int64_t id) {
    StatementUse use(*_find);
    use->Bind(1, collection).Bind(2, id);
    if (!use->Step("reading a document")) return std::nullopt;
    std::string_view body = use->ColumnBlob(0);
    // The decoder recurses once per level of nesting; a document is walked (with the depth bound
    // every write obeys) before it is decoded, so no file can run it out of stack.
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    if (!BsonWalk(bytes).Document(0, bytes.size(), 0, nullptr))
        throw StoreError(StoreErrorKind::Corrupt, _file->Path().string() + ": " + Where(collection, id) +
                                                      " is damaged: not a well-formed document of at most " +
                                                      std::to_string(kMaxDepth) + " levels");
    // The decoder may still refuse what the walk lets through, such as an element type the library
    // does not support; that counts as damage too.
    try {
        return Json::from_bson(body.begin(), body.end());
    } catch (const Json::exception& e) {
        throw StoreError(StoreErrorKind::Corrupt,
                         _file->Path().string() + ": " + Where(collection, id) + " is damaged: " + e.what());
    }
}

// Skips the walk and the decoder, so the bytes of a document that FindById reports as damaged can
// still be fetched.
std::optional<std::string> DocumentStore::RawById(std::string_view collection, int64_t id) {
    StatementUse use(*_find);
    use->Bind(1, collection).Bind(2, id);
    if (!use->Step("reading a document")) return std::nullopt;
    // Copied because the column's memory belongs to the statement, which is given back on return.
    return std::string(use->ColumnBlob(0));
}

void DocumentStore::InTransaction(const std::function<void()>& work) {
    SqliteTransaction tx(*_file);
    // An exception from `work` skips Commit and reaches the caller.
    work();
    tx.Commit();
}

}  // namespace eng
