// FaultyVfs: an SQLite VFS over the default one that counts the calls that change a file
// (xWrite, xSync, xTruncate) on every file it opened, and makes the N-th of them fail, once
// or from then on (a full disk), so that a test can stop a write at each point in turn.
// Syncs are counted, not made: the files are as durable as the process, not the machine.
#pragma once

#include <sqlite3.h>

#include <atomic>

class FaultyVfs {
 public:
  enum class Mode { Once, FromThenOn };

  // Registered under its own name, not as the default; unregistered at destruction.
  FaultyVfs();
  ~FaultyVfs();
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

  // From now on the counting starts anew, and the call numbered `at` (from 1) fails with
  // `code` (e.g. SQLITE_IOERR_WRITE or SQLITE_FULL); with FromThenOn, so does every later one.
  void Arm(long at, int code, Mode mode);
  // No call fails any more; the count goes on.
  void Disarm() { FArmedAt = 0; }
  // Writes, syncs and truncations since the last Arm, and how many of them were failed.
  long Calls() const { return FCalls; }
  long Failed() const { return FFailed; }

  sqlite3_vfs* Vfs() { return &FVfs; }
  sqlite3_vfs* Real() const { return FReal; }

  // The SQLITE_OK of a call that goes on to the real file, or the fault's code.
  int Next();

 private:
  sqlite3_vfs FVfs{};
  sqlite3_vfs* FReal = nullptr;
  std::atomic<long> FCalls{0}, FFailed{0}, FArmedAt{0};
  int FCode = SQLITE_IOERR_WRITE;
  Mode FMode = Mode::Once;
};

// Makes the VFS SQLite's default for its lifetime (Database::Open names no VFS), then gives
// the default back to the one it replaced.
class DefaultVfsScope {
 public:
  explicit DefaultVfsScope(sqlite3_vfs* vfs);
  ~DefaultVfsScope();
  DefaultVfsScope(const DefaultVfsScope&) = delete;
  DefaultVfsScope& operator=(const DefaultVfsScope&) = delete;

 private:
  sqlite3_vfs* FPrevious;
};
