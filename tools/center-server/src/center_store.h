#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "review_request.h"
#include "track_batch.h"

struct sqlite3;

namespace center {

// The database could not be opened or did not take a write; nothing was recorded.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct StoredReview {
  std::int64_t id = 0;
  std::int64_t receivedMs = 0;
  ReviewRequest request;
};

struct TrackCounts {
  std::int64_t batches = 0;
  std::int64_t logs = 0;
};

// SQLite record of accepted cash-out requests and analytics batches. One connection, shared by
// the server's worker threads under a lock.
class CenterStore {
 public:
  // ":memory:" keeps everything in memory for the life of the process.
  explicit CenterStore(const std::string& path);
  ~CenterStore();
  CenterStore(const CenterStore&) = delete;
  CenterStore& operator=(const CenterStore&) = delete;

  // Returns the new review id. Ids only grow, also across restarts on the same file.
  std::int64_t AddReview(const ReviewRequest& request, std::int64_t receivedMs);
  std::int64_t ReviewCount() const;
  std::optional<StoredReview> FindReview(std::int64_t id) const;

  void AddTrackBatch(const TrackBatch& batch, const std::string& body, std::int64_t receivedMs);
  TrackCounts CountTrack() const;

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };

  mutable std::mutex _lock;
  std::unique_ptr<sqlite3, Closer> _db;
};

}  // namespace center
