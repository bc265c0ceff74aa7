#include "engine/store/DocumentStore.h"

#include <sqlite3.h>

#include "engine/store/SqliteFile.h"

namespace eng {

namespace {

constexpr uint32_t kApplicationId = 0x4C4B4644;  // "LKFD"
constexpr int kSchemaVersion = 1;
constexpr const char* kSchema =
    "CREATE TABLE documents(collection TEXT NOT NULL, id INTEGER NOT NULL, body BLOB NOT NULL,"
    " PRIMARY KEY(collection, id)) WITHOUT ROWID";

std::string Where(std::string_view collection, int64_t id) {
    return std::string(collection) + "/" + std::to_string(id);
}

}  // namespace

std::unique_ptr<DocumentStore> DocumentStore::Open(const std::filesystem::path& file) {
    return std::make_unique<DocumentStore>(file);
}

DocumentStore::DocumentStore(const std::filesystem::path& file)
    : _file(std::make_unique<SqliteFile>(file, kApplicationId, kSchemaVersion, kSchema)) {
    _insert = std::make_unique<SqliteStatement>(*_file, "INSERT INTO documents(collection, id, body) VALUES(?, ?, ?)");
    _update = std::make_unique<SqliteStatement>(*_file, "UPDATE documents SET body = ? WHERE collection = ? AND id = ?");
    _find = std::make_unique<SqliteStatement>(*_file, "SELECT body FROM documents WHERE collection = ? AND id = ?");
    _exists = std::make_unique<SqliteStatement>(*_file, "SELECT 1 FROM documents WHERE collection = ? LIMIT 1");
}

// Statements go before the file that prepared them.
DocumentStore::~DocumentStore() {
    _insert.reset();
    _update.reset();
    _find.reset();
    _exists.reset();
}

const std::filesystem::path& DocumentStore::Path() const { return _file->Path(); }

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
    if (CollectionExists(to)) return false;
    SqliteStatement rename(*_file, "UPDATE documents SET collection = ? WHERE collection = ?");
    rename.Bind(1, to).Bind(2, from);
    bool renamed = rename.Run("renaming a collection") > 0;
    tx.Commit();
    return renamed;
}

const std::vector<uint8_t>& DocumentStore::Encode(int64_t id, const Json& document) {
    if (!document.is_object())
        throw StoreError(StoreErrorKind::BadDocument, "document " + std::to_string(id) + " is not an object");
    _buffer.clear();
    auto idField = document.find("_id");
    if (idField == document.end()) {
        Json withId = document;
        withId["_id"] = id;
        Json::to_bson(withId, _buffer);
        return _buffer;
    }
    int64_t stored = 0;
    if (!AsInt64(*idField, stored) || stored != id)
        throw StoreError(StoreErrorKind::BadDocument,
                         "document " + std::to_string(id) + " carries the \"_id\" " + idField->dump());
    Json::to_bson(document, _buffer);
    return _buffer;
}

void DocumentStore::Insert(std::string_view collection, int64_t id, const Json& document) {
    InsertBody(collection, id, Encode(id, document));
}

void DocumentStore::CheckBson(int64_t id, std::span<const uint8_t> bson) const {
    std::optional<Json> decoded;
    try {
        decoded = Json::from_bson(bson.begin(), bson.end());
    } catch (const Json::exception& e) {
        throw StoreError(StoreErrorKind::BadDocument, "document " + std::to_string(id) + " is not BSON: " + e.what());
    }
    auto idField = decoded->is_object() ? decoded->find("_id") : decoded->end();
    int64_t stored = 0;
    if (idField == decoded->end() || !AsInt64(*idField, stored) || stored != id)
        throw StoreError(StoreErrorKind::BadDocument, "document " + std::to_string(id) + " lacks the \"_id\" " +
                                                          std::to_string(id));
}

void DocumentStore::InsertBson(std::string_view collection, int64_t id, std::span<const uint8_t> bson) {
    CheckBson(id, bson);
    InsertBody(collection, id, bson);
}

bool DocumentStore::UpdateBson(std::string_view collection, int64_t id, std::span<const uint8_t> bson) {
    CheckBson(id, bson);
    StatementUse use(*_update);
    use->BindBlob(1, bson.data(), bson.size()).Bind(2, collection).Bind(3, id);
    return use->Run("updating a document") > 0;
}

void DocumentStore::InsertBody(std::string_view collection, int64_t id, std::span<const uint8_t> body) {
    StatementUse use(*_insert);
    use->Bind(1, collection).Bind(2, id).BindBlob(3, body.data(), body.size());
    try {
        use->Run("inserting a document");
    } catch (const StoreError&) {
        if ((sqlite3_extended_errcode(_file->Handle()) & 0xFF) == SQLITE_CONSTRAINT)
            throw StoreError(StoreErrorKind::DuplicateId, _file->Path().string() + ": " + Where(collection, id) +
                                                              " already exists");
        throw;
    }
}

bool DocumentStore::Update(std::string_view collection, int64_t id, const Json& document) {
    const auto& body = Encode(id, document);
    StatementUse use(*_update);
    use->BindBlob(1, body.data(), body.size()).Bind(2, collection).Bind(3, id);
    return use->Run("updating a document") > 0;
}

std::optional<Json> DocumentStore::FindById(std::string_view collection, int64_t id) {
    StatementUse use(*_find);
    use->Bind(1, collection).Bind(2, id);
    if (!use->Step("reading a document")) return std::nullopt;
    std::string_view body = use->ColumnBlob(0);
    try {
        return Json::from_bson(body.begin(), body.end());
    } catch (const Json::exception& e) {
        throw StoreError(StoreErrorKind::Corrupt,
                         _file->Path().string() + ": " + Where(collection, id) + " is damaged: " + e.what());
    }
}

void DocumentStore::InTransaction(const std::function<void()>& work) {
    SqliteTransaction tx(*_file);
    work();
    tx.Commit();
}

}  // namespace eng
