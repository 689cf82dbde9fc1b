// ScratchDatabase: one connection to a ledger in memory whose changes are all undone when the
// next input starts, so that every input begins with the same ledger without a new
// connection: a new one would read the schema and prepare every statement again, which took
// about a fifth of a whole order's time.
//
// Each input's work runs inside one outer transaction that Restart rolls back. The ledger's own
// transactions become savepoints inside it: Commit releases one, Rollback undoes it alone, as
// they would on their own. Should SQLite ever end the outer transaction itself (it may on a
// full memory), Restart starts over from a copy of the template.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "store/sqlite/sqlite_database.h"

class ScratchDatabase : public Database {
 public:
  // Works on a copy of ledgerTemplate, which stays as it is.
  explicit ScratchDatabase(std::shared_ptr<const SqliteDatabase> ledgerTemplate)
      : Database(":memory:"), FTemplate(std::move(ledgerTemplate)) {
    Restart();
  }

  // Undoes everything since the last Restart.
  void Restart() {
    if (FLedger && FLedger->InTransaction()) {
      FLedger->Exec("ROLLBACK");
    } else {
      ForgetStatements();
      FLedger = SqliteDatabase::CopyInMemory(*FTemplate);
    }
    FWriting = false;
    FLedger->Exec("BEGIN");
  }

  void Exec(std::string_view sql) override { FLedger->Exec(sql); }
  int64_t SchemaVersion() override { return FLedger->SchemaVersion(); }
  void Begin() override {
    FLedger->Prepare("SAVEPOINT ledger_write").Run();
    FWriting = true;
  }
  void Commit() override {
    FLedger->Prepare("RELEASE ledger_write").Run();
    FWriting = false;
  }
  void Rollback() noexcept override {
    if (!FWriting) return;
    FWriting = false;
    try {
      FLedger->Prepare("ROLLBACK TO ledger_write").Run();
      FLedger->Prepare("RELEASE ledger_write").Run();
    } catch (...) {
      // The outer transaction is gone with it; Restart copies the template.
    }
  }
  bool InTransaction() const override { return FWriting; }
  // The copy's guards are the template's, as its migrations made them.
  Guards PresentGuards() override { return FLedger->PresentGuards(); }
  PageCheck CheckPages(const std::function<void(const std::string&)>& progress) override {
    return FLedger->CheckPages(progress);
  }

 protected:
  Guards ReferenceGuards() override { return FLedger->PresentGuards(); }
  std::unique_ptr<Statement> NewStatement(const std::string& sql) override {
    return std::make_unique<Kept>(FLedger->Prepare(sql));
  }

 private:
  // The connection's own statement of the text, which it keeps as long as it lives.
  class Kept : public Statement {
   public:
    explicit Kept(Statement& statement) : F(statement) {}
    Statement& Bind(int index, int64_t value) override { return F.Bind(index, value), *this; }
    Statement& Bind(int index, double value) override { return F.Bind(index, value), *this; }
    Statement& Bind(int index, std::string_view text) override { return F.Bind(index, text), *this; }
    Statement& BindNull(int index) override { return F.BindNull(index), *this; }
    using Statement::Bind;
    bool Step() override { return F.Step(); }
    int Run() override { return F.Run(); }
    void Reset() override { F.Reset(); }
    int64_t Int(int column) const override { return F.Int(column); }
    double Double(int column) const override { return F.Double(column); }
    std::string Text(int column) const override { return F.Text(column); }
    bool IsNull(int column) const override { return F.IsNull(column); }

   private:
    Statement& F;
  };

  std::shared_ptr<const SqliteDatabase> FTemplate;
  std::shared_ptr<SqliteDatabase> FLedger;
  bool FWriting = false;
};
