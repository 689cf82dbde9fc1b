// The handle table: ownership, lookups by handle and kind, removal, order of freeing.
#include "boundary/object_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "module_state.h"
#include "support/address_space.h"

namespace {
std::vector<std::string>* freed = nullptr;

class Probe : public tInternalClass {
 public:
  Probe(tPTHandle handle, std::string name) : tInternalClass(handle), FName(std::move(name)) {}
  ~Probe() override {
    if (freed) freed->push_back(FName);
  }

 private:
  std::string FName;
};

class OtherProbe : public tInternalClass {
 public:
  using tInternalClass::tInternalClass;
};

class ObjectManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { freed = &FFreed; }
  void TearDown() override {
    FModule.FreeTable();
    freed = nullptr;
  }
  std::vector<std::string> FFreed;
  ModuleState FModule;
};
}  // namespace

TEST_F(ObjectManagerTest, HandleZeroIsNeverStoredOrFound) {
  EXPECT_EQ(ObjectManager->FindItem(0), nullptr);
  auto* probe = new Probe(0, "zero");
  EXPECT_THROW(ObjectManager->AddEntry(okCall, 0, probe), std::invalid_argument);
  delete probe;
  EXPECT_EQ(ObjectManager->Count(), 0);
}

TEST_F(ObjectManagerTest, FindsTheOldestEntryOfAHandleAndItsIndex) {
  ObjectManager->AddEntry(okCall, 5, new Probe(5, "a"));
  auto& second = ObjectManager->AddEntry(okConn, 7, new Probe(7, "b"));
  ObjectManager->AddEntry(okSession, 7, new Probe(7, "c"));
  int index = -2;
  EXPECT_EQ(ObjectManager->FindItem(7, &index), &second);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(ObjectManager->FindItem(8, &index), nullptr);
  EXPECT_EQ(index, -1);
  // A typed lookup skips entries of other kinds under the same handle.
  EXPECT_EQ(ObjectManager->FindItem(7, okSession)->Kind, okSession);
  EXPECT_EQ(ObjectManager->FindItem(5, okBlank), nullptr);
  EXPECT_EQ(ObjectManager->Find<OtherProbe>(5, okCall), nullptr);  // wrong class: none
  EXPECT_NE(ObjectManager->Find<Probe>(5, okCall), nullptr);
  // Every entry's handle, oldest first.
  EXPECT_EQ(ObjectManager->Handles(), (std::vector<tPTHandle>{5, 7, 7}));
}

TEST_F(ObjectManagerTest, ReleaseFreesRemoveDoesNot) {
  auto* kept = new Probe(3, "kept");
  ObjectManager->AddEntry(okCall, 3, kept);
  ObjectManager->AddEntry(okCall, 4, new Probe(4, "released"));
  EXPECT_TRUE(ObjectManager->ReleaseHandle(4));
  EXPECT_EQ(FFreed, std::vector<std::string>{"released"});
  EXPECT_FALSE(ObjectManager->ReleaseHandle(4));
  EXPECT_TRUE(ObjectManager->RemoveHandle(3));
  EXPECT_EQ(ObjectManager->FindObject(3), nullptr);
  EXPECT_FALSE(ObjectManager->RemoveHandle(3));
  EXPECT_EQ(FFreed.size(), 1u);
  delete kept;  // its entry is gone already: nothing else happens
  EXPECT_EQ(ObjectManager->Count(), 0);
}

TEST_F(ObjectManagerTest, FreeingAnObjectDirectlyRemovesItsEntry) {
  auto* proxy = new Probe(9, "proxy");
  ObjectManager->AddEntry(okCall, 9, proxy);
  delete proxy;
  EXPECT_EQ(ObjectManager->FindObject(9), nullptr);
  EXPECT_EQ(ObjectManager->Count(), 0);
}

TEST_F(ObjectManagerTest, ABlankWhoseRecordHandleEqualsAProxyHandleLeavesTheProxy) {
  ObjectManager->AddEntry(okCall, 42, new Probe(42, "call"));
  // The blank's FHandle is the host's record handle 42; its key is an issued token.
  const tPTHandle token = ObjectManager->IssueBlankHandle();
  ObjectManager->AddEntry(okBlank, token, new Probe(42, "blank"));
  EXPECT_TRUE(ObjectManager->ReleaseHandle(token));
  ASSERT_NE(ObjectManager->FindItem(42, okCall), nullptr);
  EXPECT_EQ(ObjectManager->Count(), 1);
}

TEST_F(ObjectManagerTest, IssuedBlankHandlesAreNonZeroAndSkipLiveHandles) {
  const tPTHandle first = ObjectManager->IssueBlankHandle();
  EXPECT_NE(first, 0u);
  // The host happens to use the next token as one of its own handles.
  ObjectManager->AddEntry(okCall, first + 1, new Probe(first + 1, "call"));
  const tPTHandle second = ObjectManager->IssueBlankHandle();
  EXPECT_NE(second, first);
  EXPECT_NE(second, first + 1);
}

// A host's handles are addresses of its objects: a token lies in address space that the
// module holds reserved, where no object can be, and comes again only after the whole range.
TEST_F(ObjectManagerTest, BlankHandlesLieInReservedAddressSpaceAndAreNotReissued) {
  std::set<tPTHandle> issued;
  constexpr int kBlanks = 20000;
  for (int i = 0; i < kBlanks; ++i) {
    const tPTHandle token = ObjectManager->IssueBlankHandle();
    ASSERT_TRUE(issued.insert(token).second) << "token issued twice: " << token;
    // Each blank is created and destroyed at once, as a host that opens orders one by one.
    ObjectManager->AddEntry(okBlank, token, new Probe(1, "blank"));
    ASSERT_TRUE(ObjectManager->ReleaseHandle(token));
  }
  const uintptr_t base = tObjectManager::BlankHandleBase();
  ASSERT_NE(base, 0u);
  EXPECT_TRUE(IsReservedAddressSpace(base, tObjectManager::kBlankHandleRange));
  for (const tPTHandle token : issued) {
    ASSERT_GE(token, base);
    ASSERT_LT(token, base + tObjectManager::kBlankHandleRange);
  }
  // A table made afresh (the host initialises the module again) goes on where the last one
  // stopped.
  delete ObjectManager;
  ObjectManager = new tObjectManager();
  EXPECT_EQ(issued.count(ObjectManager->IssueBlankHandle()), 0u);
  // Memory the process uses is not reserved address space.
  const int onTheStack = 0;
  const auto onTheHeap = std::make_unique<int>(0);
  EXPECT_FALSE(IsReservedAddressSpace(reinterpret_cast<uintptr_t>(&onTheStack), sizeof(int)));
  EXPECT_FALSE(IsReservedAddressSpace(reinterpret_cast<uintptr_t>(onTheHeap.get()), sizeof(int)));
}

TEST_F(ObjectManagerTest, DestroyingTheTableFreesOldestFirst) {
  ObjectManager->AddEntry(okCall, 30, new Probe(30, "first"));
  ObjectManager->AddEntry(okBlank, 10, new Probe(1, "second"));
  ObjectManager->AddEntry(okSession, 20, new Probe(20, "third"));
  delete ObjectManager;
  ObjectManager = nullptr;
  EXPECT_EQ(FFreed, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(ObjectManagerTest, CallDepthNeverGoesBelowZero) {
  Probe probe(1, "p");
  probe.LeaveHostCall();
  EXPECT_EQ(probe.CallDepth(), 0);
  probe.EnterHostCall();
  probe.EnterHostCall();
  probe.LeaveHostCall();
  EXPECT_EQ(probe.CallDepth(), 1);
}

TEST_F(ObjectManagerTest, AnObjectIsOwnedOnce) {
  auto* probe = new Probe(1, "p");
  ObjectManager->AddEntry(okCall, 1, probe);
  EXPECT_THROW(ObjectManager->AddEntry(okConn, 2, probe), std::invalid_argument);
  EXPECT_EQ(ObjectManager->Count(), 1);
}

// An object ends inside its destroy, whatever scopes are open around it, while it may still
// tell the host; from then on it is destroyed, and it is freed when the outermost scope closes.
TEST_F(ObjectManagerTest, AnObjectEndsInsideItsDestroyAndIsFreedWhenTheOutermostScopeCloses) {
  struct StageProbe : tInternalClass {
    using tInternalClass::tInternalClass;
    void Ending() override { endedAs = LifeStage(); }
    tLifeStage endedAs = tLifeStage::Live;
    bool* freed = nullptr;
    ~StageProbe() override { *freed = true; }
  };
  for (int scopes : {0, 1, 2, 3}) {  // open around the destroy, its own included
    SCOPED_TRACE(scopes);
    auto* probe = new StageProbe(9);
    bool freed = false;
    probe->freed = &freed;
    ObjectManager->AddEntry(okSession, 9, probe);
    {
      std::vector<std::unique_ptr<tReentrantScope>> open;
      for (int i = 0; i < scopes; ++i) open.push_back(std::make_unique<tReentrantScope>());
      ASSERT_TRUE(ObjectManager->ReleaseHandle(9));
      EXPECT_EQ(freed, scopes == 0);
      if (scopes > 0) {
        EXPECT_EQ(probe->endedAs, tInternalClass::tLifeStage::Freeing) << "ended in the destroy";
        EXPECT_TRUE(probe->IsDestroyed());
        EXPECT_EQ(ObjectManager->DeferredCount(), 1);
      }
      while (!open.empty()) {
        EXPECT_FALSE(freed) << "freed before the outermost scope closed";
        open.pop_back();  // innermost first
      }
    }
    EXPECT_TRUE(freed);
    EXPECT_EQ(ObjectManager->DeferredCount(), 0);
  }
}
