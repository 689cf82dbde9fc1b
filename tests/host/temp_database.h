// A database file of a test's own under the test's temporary folder, removed with its
// write-ahead log and journal when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

class TempDatabase {
 public:
  explicit TempDatabase(const std::string& name)
      : path_(::testing::TempDir() + "pt_store_" + name + "_" + std::to_string(getpid()) + ".db") {
    Remove();
  }
  ~TempDatabase() { Remove(); }
  TempDatabase(const TempDatabase&) = delete;
  TempDatabase& operator=(const TempDatabase&) = delete;
  const std::string& Path() const { return path_; }
  // The file, its log and (after a failed write) its rollback journal.
  void Remove() {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::remove((path_ + suffix).c_str());
  }

 private:
  std::string path_;
};
