#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/format/Json.h"
#include "engine/store/StoreError.h"

namespace eng {

class SqliteFile;
class SqliteStatement;

// One database file of named collections of JSON documents, each stored as BSON under an integer
// id (kept in the document as "_id"). A collection exists from its first insert until it is
// dropped. Every write has reached the operating system when it returns, so an application crash
// right afterwards loses nothing. Main thread only. Every failure is a StoreError.
class DocumentStore {
public:
    // Opens or creates the file. A file that is not a database, or is damaged, is refused (kind
    // NotADatabase or Corrupt) and left as it is.
    static std::unique_ptr<DocumentStore> Open(const std::filesystem::path& file);
    explicit DocumentStore(const std::filesystem::path& file);
    ~DocumentStore();
    DocumentStore(const DocumentStore&) = delete;
    DocumentStore& operator=(const DocumentStore&) = delete;

    const std::filesystem::path& Path() const;

    bool CollectionExists(std::string_view name);
    std::vector<std::string> Collections();  // sorted by name
    // False when there was no such collection.
    bool Drop(std::string_view name);
    // False when `from` does not exist or `to` already does.
    bool Rename(std::string_view from, std::string_view to);

    // `document` must be an object; an "_id" member, if any, must equal `id`. Throws DuplicateId
    // when the collection already holds `id`.
    void Insert(std::string_view collection, int64_t id, const Json& document);
    // Replaces the whole document; false (and nothing written) when there is none with `id`.
    bool Update(std::string_view collection, int64_t id, const Json& document);
    // Insert and Update for a document the caller has encoded as BSON itself, so that it decides
    // each field's BSON type and the field order (the JSON forms write every integer that fits in
    // 32 bits as int32). `bson` must decode to an object whose "_id" equals `id` (else BadDocument).
    void InsertBson(std::string_view collection, int64_t id, std::span<const uint8_t> bson);
    bool UpdateBson(std::string_view collection, int64_t id, std::span<const uint8_t> bson);
    // The stored document with its "_id"; empty when there is none.
    std::optional<Json> FindById(std::string_view collection, int64_t id);

    // Runs `work` as one write: all the changes it makes reach the file together when it returns,
    // and none of them when it throws (the exception goes on to the caller) or the program dies
    // half way. Transactions do not nest, and Rename opens one of its own, so neither may be
    // called from `work` (StoreError).
    void InTransaction(const std::function<void()>& work);

private:
    const std::vector<uint8_t>& Encode(int64_t id, const Json& document);
    void CheckBson(int64_t id, std::span<const uint8_t> bson) const;
    void InsertBody(std::string_view collection, int64_t id, std::span<const uint8_t> body);

    std::unique_ptr<SqliteFile> _file;
    std::unique_ptr<SqliteStatement> _insert, _update, _find, _exists;
    std::vector<uint8_t> _buffer;  // reused by every write
};

}  // namespace eng
