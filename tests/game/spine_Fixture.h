#pragma once
// A data folder of its own for each test, with the game's database opened through the real store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/RunLinkfall.h"
#include "engine/app/EventBus.h"
#include "engine/core/Platform.h"
#include "engine/runner/Dump.h"
#include "engine/store/SaveState.h"
#include "engine/task/Task.h"
#include "plugins/persist/WriteableManager.h"

namespace spine_test {

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The result of a task that has already finished (the stores' starts run without suspending).
template <class T>
T Completed(eng::Task<T> task) {
    std::optional<T> out;
    auto take = [](eng::Task<T>& t, std::optional<T>& o) -> eng::Task<> { o = co_await t; };
    eng::Task<> done = take(task, out);
    EXPECT_TRUE(done.Done());
    return std::move(out).value();
}

class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(_dir.Path().empty());
        ASSERT_TRUE(eng::Platform::SetDataDir(_dir.Path()));
        eng::EventBus::Main().Clear();
        eng::Dump::Clear();
        eng::SaveState::Main().Reset();
    }
    void TearDown() override {
        eng::EventBus::Main().Clear();
        eng::Dump::Clear();
    }

    // A store opened on this test's folder, as the game's start opens it.
    std::unique_ptr<game::WriteableManager> OpenStore() {
        auto store = std::make_unique<game::WriteableManager>();
        auto error = store->Open();
        EXPECT_FALSE(error) << error->message;
        return store;
    }

    std::filesystem::path DbPath() const { return _dir.Path() / "Data.db"; }

    linkfall_test::TempDir _dir;
};

}  // namespace spine_test
