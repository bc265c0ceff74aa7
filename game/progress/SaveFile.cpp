#include "progress/SaveFile.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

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
constexpr int kMaxDepth = 8;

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
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        out["LevelData"] = mapper.ToJson<nlohmann::ordered_json>(level);
        out["GlobalData"] = mapper.ToJson<nlohmann::ordered_json>(global);
        fs::path temp = file.string() + ".tmp";
        {
            std::ofstream stream(temp, std::ios::binary | std::ios::trunc);
            stream << out.dump(2) << '\n';
            if (!stream) return "cannot write " + temp.string();
        }
        std::error_code ec;
        fs::rename(temp, file, ec);
        if (ec) {
            fs::remove(temp, ec);
            return "cannot write " + file.string() + ": " + ec.message();
        }
    } catch (const eng::StoreError& e) {
        return e.what();
    }
    return std::nullopt;
}

std::optional<std::string> SaveFile::Import(const fs::path& file) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec) return "cannot read " + file.string() + ": " + ec.message();
    if (size > kMaxSaveBytes) return file.string() + ": " + std::to_string(size) + " bytes is too big for a save";
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) return "cannot read " + file.string();

    std::string error;
    std::optional<eng::Json> root = eng::ParseJson(text.str(), &error, kMaxDepth);
    if (!root) return file.string() + ": not valid JSON: " + error;
    if (!root->is_object()) return file.string() + ": expected an object with \"LevelData\" and \"GlobalData\"";
    for (auto it = root->begin(); it != root->end(); ++it)
        if (it.key() != LevelData::CollectionName && it.key() != GlobalData::CollectionName)
            return file.string() + ": " + it.key() + ": unknown record";
    LevelData level;
    GlobalData global;
    if (!ReadPart(*root, level, error) || !ReadPart(*root, global, error)) return file.string() + ": " + error;

    WriteableManager store;
    if (auto failed = store.Open()) return failed->message;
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
