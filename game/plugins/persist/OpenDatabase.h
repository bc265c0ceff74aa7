/*
 * Holds one database handle and carries out the shared store operations on it. The operations
 * reach the database through Db(), so they throw while the handle is null; filling and resetting
 * the handle is left to the derived class.
 */
#pragma once
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/store/DocumentStore.h"
#include "plugins/persist/BsonMapper.h"

namespace game {

// The store operations over one open database, shared by the writeable and the read-only store.
template <class Face>
class OpenDatabase : public Face {
public:
    const BsonMapper& Mapper() const override { return _mapper; }
    eng::DocumentStore& Db() const override {
        if (!_db) throw std::runtime_error(_name + ": no database is open (its start failed)");
        return *_db;
    }
    bool CollectionExists(std::string_view name) override { return Db().CollectionExists(name); }
    std::vector<std::string> GetCollectionNames() override { return Db().Collections(); }
    bool DropCollection(std::string_view name) override { return Db().Drop(name); }
    bool RenameCollection(std::string_view oldName, std::string_view newName) override {
        return Db().Rename(oldName, newName);
    }

protected:
    explicit OpenDatabase(std::string name) : _name(std::move(name)) {}
    // Null until the derived class has opened a database, and null again once it resets the
    // handle.
    std::unique_ptr<eng::DocumentStore> _db;

private:
    std::string _name;
    BsonMapper _mapper;
};

}  // namespace game
