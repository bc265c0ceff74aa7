#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/format/Json.h"
#include "plugins/persist/RecordSchema.h"

namespace game {

// Specialised beside each record class: `Fields()` in declaration order (Id first), and
// `CheckRecord`, the rules that tie fields together.
template <class R>
struct RecordMapping;

// The database's document mapper: each public read-write property of a record is one field of the
// same name, with Id as the document id "_id".
class BsonMapper {
public:
    // The bytes stay valid until the next record is encoded: the buffer serves every save.
    template <class R>
    std::span<const uint8_t> ToDocument(const R& record) const {
        _document = EncodeRecord(record, RecordMapping<R>::Fields(), std::move(_document));
        return _document;
    }
    // Stored documents key the id "_id", exported saves "Id".
    template <class R>
    R ToRecord(const eng::Json& document, ReadMode mode, std::vector<FieldIssue>& issues) const {
        R record = ReadRecord<R>(document, RecordMapping<R>::Fields(), R::CollectionName,
                                 mode == ReadMode::Stored ? "_id" : "Id", mode, issues);
        RecordMapping<R>::CheckRecord(record, mode, issues);
        return record;
    }
    template <class J, class R>
    J ToJson(const R& record) const {
        return RecordToJson<J>(record, RecordMapping<R>::Fields());
    }

private:
    mutable std::vector<uint8_t> _document;
};

}  // namespace game
