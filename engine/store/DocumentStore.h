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
    // A store in memory for a file that cannot be written: it starts as a copy of `file` when
    // `copy` is set and the file exists, else empty. Nothing it stores reaches any file; Path()
    // still names `file`.
    static std::unique_ptr<DocumentStore> InMemory(const std::filesystem::path& file, bool copy);
    explicit DocumentStore(const std::filesystem::path& file);
    explicit DocumentStore(std::unique_ptr<SqliteFile> file);
    ~DocumentStore();
    DocumentStore(const DocumentStore&) = delete;
    DocumentStore& operator=(const DocumentStore&) = delete;

    const std::filesystem::path& Path() const;
    bool IsInMemory() const;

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
    // The stored document with its "_id"; empty when there is none. A document that is not
    // well-formed BSON, or nests deeper than a write may, throws Corrupt.
    std::optional<Json> FindById(std::string_view collection, int64_t id);
    // The stored bytes of a document, whatever they hold; empty when there is none.
    std::optional<std::string> RawById(std::string_view collection, int64_t id);

    // Stores the document whole (inserting or replacing) unless the file cannot take it (a full
    // disk, a read-only file): then the document is kept here and written first by the next Put or
    // Flush, newest version only. True when this document and every one kept before are in the
    // file; an in-memory store always answers false. A document that is not BSON with the "_id"
    // `id` throws BadDocument as InsertBson does.
    bool Put(std::string_view collection, int64_t id, std::span<const uint8_t> bson);
    // Writes the kept documents; true when none is left.
    bool Flush();
    size_t PendingWrites() const { return _pending.size(); }
    // Why the last Put or Flush that answered false did so.
    const std::string& LastFailure() const { return _lastFailure; }

    // Runs `work` as one write: all the changes it makes reach the file together when it returns,
    // and none of them when it throws (the exception goes on to the caller) or the program dies
    // half way. Transactions do not nest, and Rename opens one of its own, so neither may be
    // called from `work` (StoreError).
    void InTransaction(const std::function<void()>& work);

private:
    const std::vector<uint8_t>& Encode(int64_t id, const Json& document);
    void CheckBson(int64_t id, std::span<const uint8_t> bson) const;
    void InsertBody(std::string_view collection, int64_t id, std::span<const uint8_t> body);
    void Upsert(std::string_view collection, int64_t id, std::span<const uint8_t> body);
    void Keep(std::string_view collection, int64_t id, std::span<const uint8_t> body);

    struct PendingWrite {
        std::string collection;
        int64_t id;
        std::vector<uint8_t> body;
    };

    std::unique_ptr<SqliteFile> _file;
    std::unique_ptr<SqliteStatement> _insert, _update, _upsert, _find, _exists;
    std::vector<uint8_t> _buffer;  // reused by every write
    std::vector<PendingWrite> _pending;
    std::string _lastFailure;
};

}  // namespace eng
