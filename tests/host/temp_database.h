// A database file of a test's own under the test's temporary folder, removed with its
// write-ahead log when the test ends.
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

 private:
  void Remove() {
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path_ + suffix).c_str());
  }
  std::string path_;
};
