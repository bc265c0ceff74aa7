#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/store/DocumentStore.h"
#include "plugins/persist/BsonMapper.h"

namespace game {

// The records of type R in one named collection of the open database.
template <class R>
class Collection {
public:
    Collection() = default;
    Collection(eng::DocumentStore& db, const BsonMapper& mapper, std::string name)
        : _db(&db), _mapper(&mapper), _name(std::move(name)) {}

    const std::string& Name() const { return _name; }

    void Insert(const R& record) { Db().InsertBson(_name, record.Id, _mapper->ToDocument(record)); }
    // Replaces the whole stored record; false when there is none with its id.
    bool Update(const R& record) { return Db().UpdateBson(_name, record.Id, _mapper->ToDocument(record)); }
    // Stores the whole record, or keeps it for the next write when the file cannot take it (see
    // DocumentStore::Put); true when it is in the file.
    bool Put(const R& record) { return Db().Put(_name, record.Id, _mapper->ToDocument(record)); }
    // The stored record, repaired where a field is missing or bad (each repair is added to
    // `repairs`); empty when there is none. A document that cannot be decoded throws StoreError.
    std::optional<R> FindById(int id, std::vector<FieldIssue>& repairs) {
        std::optional<eng::Json> document = Db().FindById(_name, id);
        if (!document) return std::nullopt;
        return _mapper->ToRecord<R>(*document, ReadMode::Stored, repairs);
    }

    eng::DocumentStore& Db() const {
        if (!_db) throw std::logic_error("the collection " + _name + " is closed");
        return *_db;
    }

private:
    eng::DocumentStore* _db = nullptr;
    const BsonMapper* _mapper = nullptr;
    std::string _name;
};

}  // namespace game
