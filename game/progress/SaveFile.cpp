/*
 * Moves the two progress records between the game's store and a JSON file. Export opens a store,
 * loads both records and writes them as one object. Import runs Read, which parses and checks the
 * file into plain records without opening a store, and then Apply, which writes them in one
 * transaction. Failures come back as text, and an empty optional means success.
 */
#include "progress/SaveFile.h"

#include <system_error>
#include <vector>

#include "engine/core/Files.h"
#include "engine/format/Json.h"
#include "plugins/persist/RecordAccess.h"
#include "plugins/persist/WriteableManager.h"
#include "progress/GlobalDataMapper.h"
#include "progress/LevelDataMapper.h"

namespace game {

namespace {

namespace fs = std::filesystem;

// A real save is a few kilobytes; anything far bigger is not one.
constexpr std::uintmax_t kMaxSaveBytes = 1 << 20;
// A save nests three deep at most: the root object, a record, and a board array inside it.
constexpr int kMaxDepth = 8;

// A record absent from the file leaves out at its defaults and counts as success. Otherwise any
// issue found in Import mode refuses the file, and only the first one is reported.
template <class R>
bool ReadPart(const eng::Json& root, R& out, std::string& error) {
    auto it = root.find(R::CollectionName);
    if (it == root.end()) return true;
    std::vector<FieldIssue> issues;
    out = BsonMapper().ToRecord<R>(*it, ReadMode::Import, issues);
    if (issues.empty()) return true;
    error = issues.front().Line();
    return false;
}

template <class R>
void Replace(IWriteable& store, const R& record) {
    Collection<R> collection;
    store.GetCollection(R::CollectionName, collection);
    // Update reports whether it found a record to overwrite; a store without one gets an insert
    // instead.
    if (!collection.Update(record)) collection.Insert(record);
}

}  // namespace

std::optional<std::string> SaveFile::Export(const fs::path& file) {
    WriteableManager store;
    if (auto error = store.Open()) return error->message;
    try {
        Collection<LevelData> levels;
        Collection<GlobalData> globals;
        LevelData level = LoadOrCreate(store, levels);
        GlobalData global = LoadOrCreate(store, globals);
        BsonMapper mapper;
        // The ordered type keeps keys as they were added, so LevelData comes before GlobalData in
        // the file.
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        out["LevelData"] = mapper.ToJson<nlohmann::ordered_json>(level);
        out["GlobalData"] = mapper.ToJson<nlohmann::ordered_json>(global);
        if (auto failed = eng::WriteFileSafely(file, out.dump(2) + "\n"))
            return "cannot write " + file.string() + ": " + failed->message;
    } catch (const eng::StoreError& e) {
        return e.what();
    }
    return std::nullopt;
}

std::optional<std::string> SaveFile::Read(const fs::path& file, Records& out) {
    std::string text;
    if (auto failed = eng::ReadRegularFile(file, kMaxSaveBytes, text))
        return "cannot read " + file.string() + ": " + failed->message;

    std::string error;
    std::optional<eng::Json> root = eng::ParseJson(text, &error, kMaxDepth);
    if (!root) return file.string() + ": not valid JSON: " + error;
    if (!root->is_object()) return file.string() + ": expected an object with \"LevelData\" and \"GlobalData\"";
    // Unknown top-level names are refused, because a misspelt record would otherwise pass as left
    // out and be replaced by defaults.
    for (auto it = root->begin(); it != root->end(); ++it)
        if (it.key() != LevelData::CollectionName && it.key() != GlobalData::CollectionName)
            return file.string() + ": " + it.key() + ": unknown record";
    // Filled apart from out, so the caller's records change only once both parts have passed.
    Records records;
    if (!ReadPart(*root, records.level, error) || !ReadPart(*root, records.global, error))
        return file.string() + ": " + error;
    out = std::move(records);
    return std::nullopt;
}

std::optional<std::string> SaveFile::Import(const fs::path& file) {
    Records records;
    if (auto error = Read(file, records)) return error;
    return Apply(records);
}

std::optional<std::string> SaveFile::Apply(const Records& records) {
    const LevelData& level = records.level;
    const GlobalData& global = records.global;
    WriteableManager store;
    if (auto failed = store.Open()) return failed->message;
    // A store held in memory would take the writes and lose them on close, so this is reported as
    // a failure rather than a successful import.
    if (store.Db().IsInMemory()) return store.Db().Path().string() + ": cannot be written, so nothing was imported";
    try {
        // Both records or neither: a save half applied would pair one player's board with another's
        // settings.
        store.Db().InTransaction([&] {
            Replace(store, level);
            Replace(store, global);
        });
    } catch (const eng::StoreError& e) {
        return e.what();
    }
    return std::nullopt;
}

}  // namespace game
