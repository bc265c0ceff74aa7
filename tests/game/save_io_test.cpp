#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/core/Log.h"
#include "progress/GlobalController.h"
#include "progress/LevelController.h"
#include "progress/SaveFile.h"
#include "spine_Fixture.h"

namespace fs = std::filesystem;
using game::SaveFile;

namespace {

const char* kFullSave = R"({
  "LevelData": {"Id": 1, "Level": 57, "LevelStep": 38, "Score": 123456.75, "MinValue": 3, "MaxValue": 9,
                "Multiple": 6,
                "Data": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,867],
                "NodeStateS": [0,0,0,2,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],
                "ShufflePropCount": 1, "FilterPropCount": 2, "DoublePropCount": 3, "MultiplePropCount": 4},
  "GlobalData": {"Id": 1, "Mute": true, "Dark": false, "FirstEntry": false, "MaxValue": 17, "ZeroDay": 1700000000,
                 "Progress1": true, "Progress2": false, "Progress3": true, "Progress4": false, "Progress5": true,
                 "PropDoubleNum": 1, "PropShuffleNum": 2, "PropFilterNum": 3, "PropMultipleNum": 4, "NonePPStep": 3}
})";

std::string Board(const std::string& first, int count = 25) {
    std::string out = "[" + first;
    for (int i = 1; i < count; ++i) out += ",1";
    return out + "]";
}

struct BadSave {
    const char* name;
    std::string text;
    const char* mentions;  // what the one line must name
};

std::vector<BadSave> BadSaves() {
    return {
        {"syntax", R"({"LevelData": {"Level": 3,}})", "not valid JSON"},
        {"not an object", R"([1, 2])", "expected an object"},
        {"unknown record", R"({"LevelData": {}, "Extra": {}})", "Extra: unknown record"},
        {"unknown field", R"({"LevelData": {"Levle": 3}})", "LevelData.Levle: unknown field"},
        {"wrong type", R"({"LevelData": {"Level": "3"}})", "LevelData.Level: expected an integer"},
        {"bool as number", R"({"GlobalData": {"Mute": 1}})", "GlobalData.Mute: expected true or false"},
        {"fraction for an integer", R"({"GlobalData": {"ZeroDay": 1.5}})", "GlobalData.ZeroDay: expected an integer"},
        {"score as text", R"({"LevelData": {"Score": "a lot"}})", "LevelData.Score: expected a number"},
        {"24-entry board", R"({"LevelData": {"Data": )" + Board("1", 24) + "}}", "LevelData.Data: 24 entries, expected 25"},
        {"26 kinds", R"({"LevelData": {"NodeStateS": )" + Board("0", 26) + "}}", "LevelData.NodeStateS: 26 entries"},
        {"board as text", R"({"LevelData": {"Data": "full"}})", "LevelData.Data: expected an array of 25"},
        {"kind 3", R"({"LevelData": {"NodeStateS": )" + Board("3") + "}}", "LevelData.NodeStateS[0]: 3 is above 2"},
        {"value -1", R"({"LevelData": {"Data": )" + Board("-1") + "}}", "LevelData.Data[0]: -1 is below 0"},
        {"value 868", R"({"LevelData": {"Data": )" + Board("868") + "}}", "LevelData.Data[0]: 868 is above 867"},
        {"fraction in the board", R"({"LevelData": {"Data": )" + Board("2.5") + "}}", "LevelData.Data[0]: expected an integer"},
        {"MinValue above MaxValue", R"({"LevelData": {"MinValue": 7, "MaxValue": 6}})", "LevelData.MinValue: 7 is above MaxValue 6"},
        {"MinValue 0", R"({"LevelData": {"MinValue": 0}})", "LevelData.MinValue: 0 is below 1"},
        {"MaxValue past the labels", R"({"LevelData": {"MaxValue": 869}})", "LevelData.MaxValue: 869 is above 868"},
        {"2^31", R"({"GlobalData": {"PropShuffleNum": 2147483648}})", "GlobalData.PropShuffleNum: 2147483648 is outside the 32-bit range"},
        {"2^64", R"({"GlobalData": {"ZeroDay": 18446744073709551616}})", "GlobalData.ZeroDay"},
        {"level 0", R"({"LevelData": {"Level": 0}})", "LevelData.Level: 0 is below 1"},
        {"multiple 0", R"({"LevelData": {"Multiple": 0}})", "LevelData.Multiple: 0 is below 1"},
        {"id 2", R"({"LevelData": {"Id": 2}})", "LevelData.Id: 2 is above 1"},
        {"deep nesting", R"({"LevelData": {"Data": [[[[[[[[[[1]]]]]]]]]]}})", "not valid JSON"},
        {"a step past the bar", R"({"LevelData": {"LevelStep": 40}})", "LevelData.LevelStep: 40 is above 39"},
        {"the top step", R"({"LevelData": {"LevelStep": 2147483647}})", "LevelData.LevelStep: 2147483647 is above 39"},
        {"a negative step", R"({"LevelData": {"LevelStep": -1}})", "LevelData.LevelStep: -1 is below 0"},
        {"the top level", R"({"LevelData": {"Level": 2147483647}})", "LevelData.Level: 2147483647 is above 1000000"},
        {"the top multiple", R"({"LevelData": {"Multiple": 2147483647}})", "LevelData.Multiple: 2147483647 is above"},
        {"a negative score", R"({"LevelData": {"Score": -5}})", "LevelData.Score: -5 is below 0"},
        {"a negative prop count", R"({"LevelData": {"DoublePropCount": -1}})", "LevelData.DoublePropCount: -1 is below 0"},
        {"a negative prop use", R"({"GlobalData": {"PropDoubleNum": -3}})", "GlobalData.PropDoubleNum: -3 is below 0"},
        {"NonePPStep near the top", R"({"GlobalData": {"NonePPStep": 2147483646}})", "GlobalData.NonePPStep: 2147483646 is above"},
        {"a global MaxValue past the labels", R"({"GlobalData": {"MaxValue": 869}})", "GlobalData.MaxValue: 869 is above 868"},
        {"a repeated key", R"({"LevelData": {"Level": 2, "Level": 99}})", "\"Level\" appears twice"},
        {"a NUL after the save", std::string(R"({"LevelData": {"Level": 2}})") + std::string(1, '\0') + "x", "NUL byte"},
    };
}

class SaveIoTest : public spine_test::DataDirTest {
protected:
    fs::path Write(const std::string& name, const std::string& text) {
        fs::path file = _dir.Path() / name;
        spine_test::WriteBytes(file, text);
        return file;
    }
    // The stored BSON of both records, byte for byte.
    std::string StoredBodies() {
        auto store = OpenStore();
        std::string out;
        for (const char* c : {"LevelData", "GlobalData"}) {
            auto doc = store->Db().FindById(c, 1);
            if (doc) {
                std::vector<uint8_t> bson = eng::Json::to_bson(*doc);
                out.append(bson.begin(), bson.end());
            }
        }
        return out;
    }
};

}  // namespace

TEST_F(SaveIoTest, ExportWritesBothRecordsWithTheirPropertyNames) {
    fs::path out = _dir.Path() / "save.json";
    ASSERT_FALSE(SaveFile::Export(out));
    std::string text = spine_test::ReadBytes(out);
    auto parsed = nlohmann::ordered_json::parse(text);
    std::vector<std::string> records, levelKeys, globalKeys;
    for (auto& [k, v] : parsed.items()) records.push_back(k);
    for (auto& [k, v] : parsed["LevelData"].items()) levelKeys.push_back(k);
    for (auto& [k, v] : parsed["GlobalData"].items()) globalKeys.push_back(k);
    EXPECT_EQ(records, (std::vector<std::string>{"LevelData", "GlobalData"}));
    EXPECT_EQ(levelKeys, (std::vector<std::string>{"Id", "Level", "LevelStep", "Score", "MinValue", "MaxValue", "Multiple",
                                                   "Data", "NodeStateS", "ShufflePropCount", "FilterPropCount",
                                                   "DoublePropCount", "MultiplePropCount"}));
    EXPECT_EQ(globalKeys.size(), 16u);
    EXPECT_EQ(globalKeys.front(), "Id");
    EXPECT_TRUE(parsed["LevelData"]["Data"].is_null());
    EXPECT_TRUE(parsed["LevelData"]["Score"].is_number_float());
    EXPECT_TRUE(parsed["GlobalData"]["ZeroDay"].is_number_integer());
    EXPECT_TRUE(fs::exists(DbPath()));  // a first run's defaults are made as the game would make them
}

TEST_F(SaveIoTest, ExportImportRoundTripsByteIdenticalRecords) {
    ASSERT_FALSE(SaveFile::Import(Write("full.json", kFullSave)));
    fs::path first = _dir.Path() / "first.json";
    ASSERT_FALSE(SaveFile::Export(first));
    std::string bodies = StoredBodies();
    {
        auto store = OpenStore();
        game::LevelController level(*store);
        EXPECT_EQ(level.Record().Level, 57);
        EXPECT_EQ(level.Record().Score, 123456.75);
        EXPECT_EQ((*level.Record().Data)[24], 867);
        game::GlobalController global(*store);
        EXPECT_EQ(global.ZeroDay(), 1700000000);
        EXPECT_FALSE(global.Dark());
    }

    linkfall_test::TempDir other;
    ASSERT_TRUE(eng::Platform::SetDataDir(other.Path()));
    ASSERT_FALSE(SaveFile::Import(first));
    fs::path second = other.Path() / "second.json";
    ASSERT_FALSE(SaveFile::Export(second));
    EXPECT_EQ(spine_test::ReadBytes(second), spine_test::ReadBytes(first));
    EXPECT_EQ(StoredBodies(), bodies);
}

TEST_F(SaveIoTest, LeftOutFieldsAndRecordsTakeTheirDefaults) {
    ASSERT_FALSE(SaveFile::Import(Write("full.json", kFullSave)));
    ASSERT_FALSE(SaveFile::Import(Write("part.json", R"({"LevelData": {"Level": 5, "Data": null}})")));
    auto store = OpenStore();
    game::LevelController level(*store);
    game::LevelData expected;
    expected.Level = 5;
    EXPECT_EQ(level.Record(), expected);
    game::GlobalController global(*store);
    EXPECT_EQ(global.Record(), game::GlobalData{});
}

TEST_F(SaveIoTest, ABadSaveIsRefusedNamingTheFieldAndChangesNothing) {
    ASSERT_FALSE(SaveFile::Import(Write("full.json", kFullSave)));
    std::string before = spine_test::ReadBytes(DbPath());
    for (const BadSave& bad : BadSaves()) {
        fs::path file = Write("bad.json", bad.text);
        auto error = SaveFile::Import(file);
        ASSERT_TRUE(error) << bad.name;
        EXPECT_NE(error->find(bad.mentions), std::string::npos) << bad.name << ": " << *error;
        EXPECT_EQ(error->find('\n'), std::string::npos) << bad.name;
        EXPECT_EQ(spine_test::ReadBytes(DbPath()), before) << bad.name;
    }
    EXPECT_TRUE(SaveFile::Import(_dir.Path() / "missing.json"));
}

TEST_F(SaveIoTest, AnImportThatFailsHalfWayReplacesNeitherRecord) {
    ASSERT_FALSE(SaveFile::Import(Write("full.json", kFullSave)));
    std::string before = StoredBodies();
    // The level record is written first; the global record's write is then refused.
    auto execute = [this](const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    execute("CREATE TRIGGER refuse_update BEFORE UPDATE ON documents WHEN NEW.collection = 'GlobalData'"
            " BEGIN SELECT RAISE(ABORT, 'refused'); END;"
            "CREATE TRIGGER refuse_insert BEFORE INSERT ON documents WHEN NEW.collection = 'GlobalData'"
            " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    auto error = SaveFile::Import(Write("other.json", R"({"LevelData": {"Level": 3}, "GlobalData": {"Dark": false}})"));
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("refused"), std::string::npos) << *error;
    execute("DROP TRIGGER refuse_update; DROP TRIGGER refuse_insert;");
    EXPECT_EQ(StoredBodies(), before);
}

TEST_F(SaveIoTest, TheOptionsRefuseABadSaveWithStatusTwo) {
    ASSERT_FALSE(SaveFile::Import(Write("full.json", kFullSave)));
    std::string before = spine_test::ReadBytes(DbPath());
    std::string dataDir = _dir.Path().string();
    for (const BadSave& bad : BadSaves()) {
        fs::path file = Write("bad.json", bad.text);
        auto run = linkfall_test::RunLinkfall({"--headless", "--data-dir", dataDir, "--import-save", file.string()},
                                              _dir.Path());
        EXPECT_EQ(run.status, 2) << bad.name;
        std::string lastLine = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
        EXPECT_NE(lastLine.find("--import-save"), std::string::npos) << bad.name << ": " << run.err;
        EXPECT_NE(lastLine.find(bad.mentions), std::string::npos) << bad.name << ": " << run.err;
        EXPECT_EQ(spine_test::ReadBytes(DbPath()), before) << bad.name;
    }
}

TEST_F(SaveIoTest, ImportRunsBeforeExportWhenBothAreGiven) {
    fs::path out = _dir.Path() / "out.json";
    auto run = linkfall_test::RunLinkfall({"--headless", "--data-dir", _dir.Path().string(), "--export-save",
                                           out.string(), "--import-save", Write("full.json", kFullSave).string()},
                                          _dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    auto exported = eng::Json::parse(spine_test::ReadBytes(out));
    EXPECT_EQ(exported, eng::Json::parse(kFullSave));
}

TEST_F(SaveIoTest, CountersAtTheirLimitsStayThereInPlay) {
    ASSERT_FALSE(SaveFile::Import(Write("top.json", R"({
        "LevelData": {"Level": 1000000, "LevelStep": 39, "Multiple": 1000000, "DoublePropCount": 1000000},
        "GlobalData": {"NonePPStep": 1000000, "PropShuffleNum": 1000000}})")));
    auto store = OpenStore();
    game::LevelController level(*store);
    game::GlobalController global(*store);
    level.LevelUp();
    level.AddLevelStep(5);
    level.LevelUpMultiple(true);
    level.AddDoubleProp();
    global.AddNonePPStep();
    global.SetProgress(1);  // grants a shuffle
    EXPECT_EQ(level.Level(), 1000000);
    EXPECT_EQ(level.LevelStep(), 39);
    EXPECT_EQ(level.Multiple(), 1000000);
    EXPECT_EQ(level.DoublePropCount(), 1000000);
    EXPECT_EQ(global.Record().NonePPStep, 1000000);
    EXPECT_EQ(global.Record().PropShuffleNum, 1000000);
}
