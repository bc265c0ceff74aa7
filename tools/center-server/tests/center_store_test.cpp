/*
 * Exercises CenterStore directly, without the HTTP server. Review bodies pass through
 * ParseReviewRequest first, so the checks cover the way from JSON field to stored row and back.
 * Tests that only count or read use an in-memory database; those about reopening or locking need a
 * real file, which a second connection can reach.
 */
#include "center_store.h"

#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "center_test_bodies.h"
#include "scratch_folder.h"

namespace center {
namespace {

using testing_bodies::ReviewBody;

// A database file of its own per test, removed afterwards.
class StoreFileTest : public testing::Test {
 protected:
  // Must stay before _path, whose initializer uses it.
  testing_files::ScratchFolder _folder;
  const std::string _path = _folder.File("center.db");
};

TEST(CenterStoreTest, ReviewIdsGrowAndKeepTheRequest) {
  CenterStore store(":memory:");
  const std::int64_t first = store.AddReview(ParseReviewRequest(ReviewBody("g0", 10000, 12345)), 1000);
  const std::int64_t second = store.AddReview(ParseReviewRequest(ReviewBody("g2", 30000, 40000)), 2000);
  EXPECT_GT(second, first);
  EXPECT_EQ(store.ReviewCount(), 2);

  const auto stored = store.FindReview(second);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->receivedMs, 2000);
  EXPECT_EQ(stored->request.itemName, "g2");
  EXPECT_EQ(stored->request.itemValue, 30000);
  EXPECT_EQ(stored->request.amount, 40000);
  EXPECT_EQ(stored->request.email, "player.mail@example.org");
  EXPECT_EQ(stored->request.paypalAccount, "player@example.com");
  EXPECT_EQ(stored->request.achievement, ReviewBody()["condition_info"]["achievement"]);
  // Ids grow, so the one after the newest is not taken yet, and the lookup has to come back empty.
  EXPECT_FALSE(store.FindReview(second + 1));
}

TEST(CenterStoreTest, TrackCountsAddUpBatchesAndRecords) {
  CenterStore store(":memory:");
  EXPECT_EQ(store.CountTrack().batches, 0);
  EXPECT_EQ(store.CountTrack().logs, 0);
  store.AddTrackBatch({"0.6.0", 10, 3}, "{}", 1);
  // An empty batch still counts as a batch but adds no records: three batches, 3 + 0 + 100 = 103
  // records.
  store.AddTrackBatch({"0.6.0", 10, 0}, "{}", 2);
  store.AddTrackBatch({"0.6.0", 10, 100}, "{}", 3);
  EXPECT_EQ(store.CountTrack().batches, 3);
  EXPECT_EQ(store.CountTrack().logs, 103);
}

TEST_F(StoreFileTest, IdsContinueAfterReopeningTheFile) {
  std::int64_t before = 0;
  {
    // The inner scope closes this store before the file is opened again, as a restart would.
    CenterStore store(_path);
    store.AddReview(ParseReviewRequest(ReviewBody()), 1);
    before = store.AddReview(ParseReviewRequest(ReviewBody()), 2);
  }
  CenterStore reopened(_path);
  EXPECT_EQ(reopened.ReviewCount(), 2);
  // Reusing an id would make two players' requests indistinguishable in the game's review list.
  EXPECT_GT(reopened.AddReview(ParseReviewRequest(ReviewBody()), 3), before);
}

TEST_F(StoreFileTest, ALockedFileFailsTheWriteInsteadOfPretending) {
  CenterStore store(_path);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(_path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_THROW(store.AddReview(ParseReviewRequest(ReviewBody()), 1), StoreError);
  EXPECT_THROW(store.AddTrackBatch({"0.6.0", 2, 0}, "{}", 1), StoreError);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(store.ReviewCount(), 0);
  // The same store object must work again once the lock is gone, so a failed write may not leave
  // it unusable.
  EXPECT_NO_THROW(store.AddReview(ParseReviewRequest(ReviewBody()), 2));
}

TEST(CenterStoreTest, UnopenableFileIsAnError) {
  EXPECT_THROW(CenterStore("/nonexistent-dir/center.db"), StoreError);
}

}  // namespace
}  // namespace center
