// The SQLite backend's check of the whole file: every page, index and reference.
#include "sqlite_database.h"

namespace {
// Tells how long the check has run, once a second, from SQLite's progress handler.
struct Ticker {
  const std::function<void(const std::string&)>* progress;
  std::string stage;
  int64_t start = Database::NowMs();
  int64_t told = start;
};

int Tick(void* data) {
  auto& ticker = *static_cast<Ticker*>(data);
  const int64_t now = Database::NowMs();
  if (now - ticker.told >= 1000 && *ticker.progress) {
    ticker.told = now;
    (*ticker.progress)(ticker.stage + ", " + std::to_string((now - ticker.start) / 1000) + " s");
  }
  return 0;
}
}  // namespace

Database::PageCheck SqliteDatabase::CheckPages(
    const std::function<void(const std::string&)>& progress) {
  PageCheck check;
  const int64_t pages = QueryInt("PRAGMA page_count");
  Ticker ticker{&progress, "checking the " + std::to_string(pages) + " pages of " + Path()};
  if (progress) progress(ticker.stage);
  sqlite3_progress_handler(Handle(), 100000, Tick, &ticker);
  try {
    // Every page, every index entry against its row, every constraint: up to 100 faults.
    Statement& integrity = Prepare("PRAGMA integrity_check");
    while (integrity.Step())
      if (integrity.Text(0) != "ok") check.faults.push_back("integrity: " + integrity.Text(0));
    ticker.stage = "checking the references between the rows of " + Path();
    if (progress) progress(ticker.stage);
    Statement& references = Prepare("PRAGMA foreign_key_check");
    while (references.Step())
      check.faults.push_back("table " + references.Text(0) + " row " + references.Text(1) +
                             " refers to a row of " + references.Text(2) + " that does not exist");
  } catch (const DatabaseError& e) {
    check.faults.push_back(std::string("the check of the pages stopped: ") + e.what());
  }
  sqlite3_progress_handler(Handle(), 0, nullptr, nullptr);
  return check;
}
