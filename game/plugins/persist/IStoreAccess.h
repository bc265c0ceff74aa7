#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/DocumentStore.h"
#include "plugins/persist/BsonMapper.h"
#include "plugins/persist/Collection.h"

namespace game {

// What the writeable and the read-only store offer alike; every operation works on the open
// database.
class IStoreAccess {
public:
    virtual ~IStoreAccess() = default;

    virtual const BsonMapper& Mapper() const = 0;
    // Throws std::runtime_error when no database is open (its start failed).
    virtual eng::DocumentStore& Db() const = 0;
    virtual bool CollectionExists(std::string_view name) = 0;
    // Whether the collection existed before the call; `value` is usable either way (the database
    // makes the collection on its first insert).
    template <class R>
    bool GetCollection(std::string name, Collection<R>& value) {
        bool existed = CollectionExists(name);
        value = Collection<R>(Db(), Mapper(), std::move(name));
        return existed;
    }
    virtual std::vector<std::string> GetCollectionNames() = 0;
    virtual bool DropCollection(std::string_view name) = 0;
    virtual bool RenameCollection(std::string_view oldName, std::string_view newName) = 0;
};

}  // namespace game
