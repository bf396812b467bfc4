/*
 * Tests TPartMerger. It takes library parts queued by AddWaitMerge, and RunMergePass merges them
 * into library files under a home folder. Each merged library is then locked until every connected
 * client reports reloading it, or the lock is more than ten seconds old; ProcessUnlockList runs
 * these checks against a client bit mask. While a library is locked, later parts of it are parked
 * in files beside it and merged on a pass after the unlock. The fixture records traces and client
 * notices through the merger's hooks and drives lock ages with a manual clock.
 */
#include "mini/part_merger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "mini_fixture.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using namespace brevlin::testing;
using ::testing::Contains;
using ::testing::HasSubstr;

// The package holds Data/Lib.wzl (30 images, parts ending at 9, 19 and 29), Data/Items.data (20
// images) and a library named "../Evil.wzl" that points outside the home folder. The hooks take
// mutex_ because the merger may call them from other threads.
class PartMergerTest : public ::testing::Test {
 protected:
  PartMergerTest() {
    TMemoryStream s(Package({WzlLibrary("Data/Lib.wzl", 30, {9, 19, 29}), DataLibrary("Data/Items.data", 20, {9, 19}),
                             WzlLibrary("../Evil.wzl", 10, {9})},
                            {}, "pw"));
    package_.LoadPackageFromStream(s, "pw");
    merger_ = std::make_unique<TPartMerger>(package_, home_.path(),
                                            TPartMerger::Hooks{[this](std::string_view t, int) {
                                                                 std::lock_guard lock(mutex_);
                                                                 traces_.emplace_back(t);
                                                               },
                                                               [this](std::int32_t id, std::string_view name) {
                                                                 std::lock_guard lock(mutex_);
                                                                 notices_.emplace_back(id, std::string(name));
                                                               },
                                                               &clock_});
  }

  // The merger writes each part's state into this table, which the package owns.
  TImageFilePartInfo& Info(const std::string& name) {
    TImageFilePartInfo* info = nullptr;
    EXPECT_TRUE(package_.TryGetImagePartInfo(TResName(name), info));
    return *info;
  }

  // Queues a part file that holds blocks start to end under the given part name.
  void Queue(const std::string& name, std::int32_t start, std::int32_t end) {
    merger_->AddWaitMerge(TResName(name), PartFile(PartBlocks(start, end)));
  }

  std::vector<std::string> LockedNames() {
    std::vector<std::string> out;
    for (const auto& l : merger_->LockFileList()) out.push_back(l->FileName.Text());
    return out;
  }

  // Only an exact match with a recorded trace counts.
  bool Traced(const std::string& text) {
    std::lock_guard lock(mutex_);
    return std::find(traces_.begin(), traces_.end(), text) != traces_.end();
  }

  TempDir home_;
  TMiniResFilePackage package_;
  // The clock starts at 100000, so the first lock's time can be checked against that value.
  ManualClock clock_{100000};
  std::mutex mutex_;
  std::vector<std::string> traces_;
  std::vector<std::pair<std::int32_t, std::string>> notices_;
  // Declared last so it is destroyed first, before the mutex and vectors that its hooks use.
  std::unique_ptr<TPartMerger> merger_;
};

// A part number is the run of digits after the library extension, and the extension is matched
// without regard to case. Having no digits, a non-digit, a minus sign or a number too large for
// int32 gives -1.
TEST(MergeName, PartNumberAndLibraryPath) {
  struct Case {
    const char* name;
    const char* library;
    std::int32_t part;
  };
  const Case cases[] = {
      {"Data/Vorgue.wzl3", "Data/Vorgue.wzl", 3},
      {"Data\\Items.DATA12", "Data\\Items.data", 12},
      {"Data/Items.data0", "Data/Items.data", 0},
      {"Data/Vorgue.wzl", "Data/Vorgue.wzl", -1},
      {"Data/Vorgue.wzlx", "Data/Vorgue.wzl", -1},
      {"Data/Vorgue.wzl-1", "Data/Vorgue.wzl", -1},
      {"Data/Vorgue.wzl99999999999", "Data/Vorgue.wzl", -1},
  };
  for (const Case& c : cases) {
    const TMergeTarget t = ParseMergeName(TResName(c.name));
    EXPECT_EQ(t.LibraryPath.Text(), c.library) << c.name;
    EXPECT_EQ(t.Part, c.part) << c.name;
  }
}

// A single merge empties the wait list and sets the part to PsOk. It sends one notice (10006) with
// the library name, locks the library at the current tick and writes the .wzx index beside it.
TEST_F(PartMergerTest, MergedPartLocksTheLibraryAndTellsTheClients) {
  Info("Data/Lib.wzl").SetPartStat(1, PsMerge);
  Queue("Data/Lib.wzl1", 10, 19);
  merger_->RunMergePass();
  EXPECT_EQ(merger_->WaitMergerFileList().Count(), 0);
  EXPECT_EQ(Info("Data/Lib.wzl").GetPartState(1), PsOk);
  EXPECT_THAT(notices_, ::testing::ElementsAre(std::pair<std::int32_t, std::string>{10006, "Data/Lib.wzl"}));
  EXPECT_THAT(LockedNames(), ::testing::ElementsAre("Data/Lib.wzl"));
  EXPECT_EQ(merger_->LockFileList()[0]->LockTime, 100000u);
  EXPECT_TRUE(Traced("合并文件完成 : Data/Lib.wzl"));
  EXPECT_TRUE(Traced("开始合并文件 : Data/Lib.wzl ,Part : 1 "));
  EXPECT_TRUE(std::filesystem::exists(home_ / "Data" / "Lib.wzx"));
}

// A second merge of the same part leaves the library file byte for byte as it was and still
// notifies clients. It takes no new lock and adds nothing to MergedCount.
TEST_F(PartMergerTest, SamePartTwiceStillAnnouncesButLocksOnce) {
  Queue("Data/Lib.wzl0", 0, 9);
  merger_->RunMergePass();
  // With a client mask of 0 there is no client to wait for, so the lock is released at once.
  merger_->ProcessUnlockList(0);
  ASSERT_TRUE(LockedNames().empty());
  const std::string wzl = ReadFile(home_ / "Data" / "Lib.wzl");
  Info("Data/Lib.wzl").SetPartStat(0, PsMerge);
  Queue("Data/Lib.wzl0", 0, 9);
  merger_->RunMergePass();
  EXPECT_EQ(ReadFile(home_ / "Data" / "Lib.wzl"), wzl);
  EXPECT_EQ(Info("Data/Lib.wzl").GetPartState(0), PsOk);
  EXPECT_EQ(notices_.size(), 2u);
  EXPECT_TRUE(LockedNames().empty());
  EXPECT_EQ(merger_->MergedCount(), 1);
}

TEST_F(PartMergerTest, SecondPartIsParkedWhileLockedAndMergedAfterTheReloads) {
  Queue("Data/Lib.wzl0", 0, 9);
  Queue("Data/Lib.wzl2", 20, 29);
  merger_->RunMergePass();
  // Entries are visited from the last: part 2 merged, part 0 parked in a file.
  EXPECT_EQ(Info("Data/Lib.wzl").GetPartState(2), PsOk);
  ASSERT_EQ(merger_->WaitMergerFileList().Count(), 1);
  EXPECT_FALSE(merger_->WaitMergerFileList().Item(0)->Data);
  EXPECT_TRUE(std::filesystem::exists(home_ / "Data" / "Lib.wzl0"));
  EXPECT_FALSE(merger_->HasMergeableWork());  // the merge thread may sleep

  // Two clients connected (flag 3): one reload report is not enough.
  merger_->ClientReloaded(1, TResName("data\\LIB.WZL"), 3);
  merger_->ProcessUnlockList(3);
  merger_->RunMergePass();
  EXPECT_EQ(merger_->WaitMergerFileList().Count(), 1);
  merger_->ClientReloaded(2, TResName("Data/Lib.wzl"), 3);
  clock_.Advance(600);
  merger_->ProcessUnlockList(3);
  EXPECT_TRUE(Traced("文件:Data/Lib.wzl 所有客户端刷新完毕 进行解锁。"));
  EXPECT_TRUE(merger_->HasMergeableWork());  // the parked part must not wait for more
  merger_->RunMergePass();
  EXPECT_FALSE(merger_->HasMergeableWork());
  EXPECT_EQ(merger_->WaitMergerFileList().Count(), 0);
  EXPECT_EQ(Info("Data/Lib.wzl").GetPartState(0), PsOk);
  EXPECT_FALSE(std::filesystem::exists(home_ / "Data" / "Lib.wzl0"));
  EXPECT_TRUE(Traced("删除临时文件:" + PathToUtf8(home_ / "Data" / "Lib.wzl0")));
  EXPECT_EQ(merger_->MergedCount(), 2);
}

// AddClientToLocks sets the new client's bit in each lock, as if it had reloaded.
// ClientReloaded(1, ...) adds bit 1, giving mask 5, and RemoveClientFromLocks(4) clears bit 4
// again, leaving 1. A lock aged exactly 10000 ms survives, while 10001 ms releases it with a
// trace.
TEST_F(PartMergerTest, LocksReleaseOnTimeoutAndFollowConnectingClients) {
  Queue("Data/Lib.wzl0", 0, 9);
  merger_->RunMergePass();
  merger_->AddClientToLocks(4);  // a client that connects after the merge counts as reloaded
  EXPECT_EQ(merger_->LockFileList()[0]->ClientMask, 4u);
  merger_->ClientReloaded(1, TResName("Data/Lib.wzl"), 7);
  merger_->RemoveClientFromLocks(4);
  EXPECT_EQ(merger_->LockFileList()[0]->ClientMask, 1u);

  clock_.Advance(10000);
  merger_->ProcessUnlockList(3);
  EXPECT_EQ(LockedNames().size(), 1u);  // exactly ten seconds: still locked
  clock_.Advance(1);
  merger_->ProcessUnlockList(3);
  EXPECT_TRUE(LockedNames().empty());
  EXPECT_TRUE(Traced("文件:Data/Lib.wzl 客户端刷新超时强制进行解锁。"));
}

// A pass has just run, so while another thread holds the lock list, the unlock step returns
// without waiting.
TEST_F(PartMergerTest, UnlockStepSkipsWhileTheMergeHoldsTheListUnlessItWaitedLong) {
  Queue("Data/Lib.wzl0", 0, 9);
  merger_->RunMergePass();
  merger_->ProcessUnlockList(5);  // a recent pass
  std::atomic<bool> held{false}, release{false};
  std::thread holder([&] {
    std::lock_guard lock(merger_->LockFileList().CriticalSection);
    held = true;
    while (!release) std::this_thread::yield();
  });
  while (!held) std::this_thread::yield();
  merger_->ProcessUnlockList(0);  // would unlock, but the list is busy: skipped at once
  release = true;
  holder.join();
  EXPECT_EQ(LockedNames().size(), 1u);
  // Once the clock has moved 501 ms, the step waits for the list instead of skipping and releases
  // the mask-0 lock.
  clock_.Advance(501);
  merger_->ProcessUnlockList(0);
  EXPECT_TRUE(LockedNames().empty());
}

// The manager reads the tick and then waits for the lock list that a merge holds; the
// clock moves on while that merge runs, so the lock it takes is younger than the tick the
// manager read. That lock must still last its ten seconds.
TEST_F(PartMergerTest, AnUnlockStepWaitingForAMergeKeepsTheLockThatMergeTakes) {
  const std::thread::id mergeThread = std::this_thread::get_id();
  std::thread manager;
  std::promise<void> managerRead;
  std::atomic<bool> managerHasRead{false};
  std::atomic<int> released{-1};
  // This runs before every clock read. A read from another thread marks the manager's tick read.
  // On the merge thread's read for its lock time, the manager starts and reads its tick, and the
  // clock then moves 5 ms. The lock is therefore stamped 5 ms after the manager's tick.
  clock_.BeforeEachRead([&] {
    if (std::this_thread::get_id() != mergeThread) {
      if (!managerHasRead.exchange(true)) managerRead.set_value();
      return;
    }
    // The merge is about to lock the library it wrote: the manager's step starts now,
    // reads the tick and waits for the lock list, while the clock moves on.
    if (!manager.joinable() && released == -1) {
      manager = std::thread([&] { released = merger_->ProcessUnlockList(1); });
      managerRead.get_future().wait();
      clock_.Advance(5);
    }
  });
  // This merger has no trace or notice hooks, so the clock hook is the only one that acts.
  merger_ = std::make_unique<TPartMerger>(package_, home_.path(), TPartMerger::Hooks{{}, {}, &clock_});
  Queue("Data/Lib.wzl0", 0, 9);
  merger_->RunMergePass();
  manager.join();
  // The manager's step, which waited behind the merge, released nothing even though the lock is
  // later than its tick.
  EXPECT_EQ(released, 0);
  ASSERT_THAT(LockedNames(), ::testing::ElementsAre("Data/Lib.wzl"));
  // The lock was taken at 100005, so 10000 ms more is an age of exactly 10000 and it stays; one
  // more millisecond releases it.
  clock_.Advance(10000);
  EXPECT_EQ(merger_->ProcessUnlockList(1), 0);
  clock_.Advance(1);
  EXPECT_EQ(merger_->ProcessUnlockList(1), 1);
}

// Lock ages are taken modulo 2^32, so a lock survives the wrap of the tick count; a lock
// time later than the tick read (it cannot be older than the clock) is no age at all.
TEST_F(PartMergerTest, LockAgesAcrossTheTickWrapAndFromTheFuture) {
  struct Case {
    const char* what;
    std::uint32_t lockTime;
    std::uint32_t now;
    int released;
  };
  const Case cases[] = {
      {"ten seconds across the wrap", 0xFFFFF000u, 0xFFFFF000u + 10000u, 0},
      {"just over ten seconds across the wrap", 0xFFFFF000u, 0xFFFFF000u + 10001u, 1},
      {"taken 5 ms after the tick read", 100005u, 100000u, 0},
      {"taken 5 ms after the tick read, at the wrap", 2u, 0xFFFFFFFDu, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a single lock with mask 0 while client 1 is connected, so only age can
    // release it.
    merger_->LockFileList().clear();
    merger_->LockFileList().push_back(
        std::make_unique<TLockFileEntry>(TLockFileEntry{TResName("Data/Lib.wzl"), 0, c.lockTime}));
    clock_.Set(c.now);
    EXPECT_EQ(merger_->ProcessUnlockList(1), c.released);
  }
}

// A part that fails beside good parts of other libraries, in one batch and wherever it
// stands in it: the good ones are merged in the same pass.
TEST(PartMergerBatch, AFailingPartDoesNotHoldBackTheOthersOfItsBatch) {
  for (const int failingAt : {0, 1, 2}) {
    SCOPED_TRACE("failing part queued at " + std::to_string(failingAt));
    TempDir home;
    TMiniResFilePackage package;
    TMemoryStream s(Package({WzlLibrary("Data/Lib.wzl", 30, {9, 19, 29}), DataLibrary("Data/Items.data", 20, {9, 19}),
                             WzlLibrary("Data/Two.wzl", 20, {9, 19})},
                            {}, "pw"));
    package.LoadPackageFromStream(s, "pw");
    TPartMerger merger(package, home.path(), {});
    const auto info = [&](const std::string& library) {
      TImageFilePartInfo* found = nullptr;
      EXPECT_TRUE(package.TryGetImagePartInfo(TResName(library), found));
      return found;
    };
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> batch = {
        {"Data/Items.data1", PartFile(PartBlocks(10, 19))}, {"Data/Two.wzl1", PartFile(PartBlocks(10, 19))}};
    // The failing part is built with 0x12345678 as its extra argument and is placed first, second
    // or last in the batch.
    batch.insert(batch.begin() + failingAt, {"Data/Lib.wzl0", PartFile(PartBlocks(0, 9), 0x12345678)});
    for (auto& [name, data] : batch) {
      const TMergeTarget target = ParseMergeName(TResName(name));
      info(target.LibraryPath.Text())->SetPartStat(target.Part, PsMerge);
      merger.AddWaitMerge(TResName(name), std::move(data));
    }
    merger.RunMergePass();
    EXPECT_EQ(merger.WaitMergerFileList().Count(), 0);
    EXPECT_EQ(merger.MergedCount(), 2);
    EXPECT_EQ(merger.FailedCount(), 1);
    EXPECT_EQ(info("Data/Items.data")->GetPartState(1), PsOk);
    EXPECT_EQ(info("Data/Two.wzl")->GetPartState(1), PsOk);
    EXPECT_EQ(info("Data/Lib.wzl")->GetPartState(0), psEmpty);
  }
}

// The failed part returns to psEmpty so it can be requested again. No notice, lock or library file
// comes from it.
TEST_F(PartMergerTest, FailedMergeLeavesThePartRequestableAgain) {
  Info("Data/Lib.wzl").SetPartStat(0, PsMerge);
  merger_->AddWaitMerge(TResName("Data/Lib.wzl0"), PartFile(PartBlocks(0, 9), 0x12345678));
  merger_->RunMergePass();
  EXPECT_EQ(merger_->WaitMergerFileList().Count(), 0);
  EXPECT_EQ(Info("Data/Lib.wzl").GetPartState(0), psEmpty);
  EXPECT_TRUE(Traced("ProcessWaitMergeList Error .校验失败 Part !"));
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(LockedNames().empty());
  EXPECT_FALSE(std::filesystem::exists(home_ / "Data" / "Lib.wzl"));
  EXPECT_EQ(merger_->FailedCount(), 1);
}

// Part 1 is merged and part 0 is parked. Then the parked file is removed, and the lock is freed
// with mask 0 so the next pass tries part 0.
TEST_F(PartMergerTest, MissingParkedFileIsReportedAndThePartFreed) {
  Queue("Data/Lib.wzl0", 0, 9);
  Queue("Data/Lib.wzl1", 10, 19);
  merger_->RunMergePass();  // part 1 merged, part 0 parked
  std::filesystem::remove(home_ / "Data" / "Lib.wzl0");
  Info("Data/Lib.wzl").SetPartStat(0, PsMerge);
  merger_->ProcessUnlockList(0);
  merger_->RunMergePass();
  EXPECT_TRUE(Traced("[异常]: 等待合并的文件不存在:Data/Lib.wzl0"));
  EXPECT_EQ(Info("Data/Lib.wzl").GetPartState(0), psEmpty);
  EXPECT_EQ(merger_->WaitMergerFileList().Count(), 0);
}

// An unknown library, a name that escapes the home folder and a name without a part number are all
// dropped. Only the unsafe name marks its part psError, and no file is written anywhere.
TEST_F(PartMergerTest, UnknownLibrariesAndUnsafeNamesWriteNothing) {
  Queue("Data/Other.wzl0", 0, 9);
  Queue("../Evil.wzl0", 0, 9);
  Queue("Data/Lib.wzl", 0, 9);  // no part number
  merger_->RunMergePass();
  EXPECT_EQ(merger_->WaitMergerFileList().Count(), 0);
  EXPECT_TRUE(Traced("合并文件失败 : Data/Other.wzl, 微端版本信息不存在此文件信息"));
  EXPECT_TRUE(Traced("合并文件失败 : ../Evil.wzl0, 文件名不是安全的相对路径"));
  EXPECT_EQ(Info("../Evil.wzl").GetPartState(0), psError);
  EXPECT_FALSE(std::filesystem::exists(home_.path().parent_path() / "Evil.wzl"));
  EXPECT_TRUE(notices_.empty());
  std::int32_t files = 0;
  for (auto it = std::filesystem::recursive_directory_iterator(home_.path()); it != std::filesystem::end(it); ++it) {
    files += it->is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(files, 0);
}

// The upper-case extension still finds Items.data. DATA0 is merged first and data1 is parked
// behind its lock. The three rounds of pass and unlock let the parked part merge and then its lock
// clear.
TEST_F(PartMergerTest, DataLibraryBuiltFromItsPackageHeader) {
  Queue("Data/Items.data1", 10, 19);
  Queue("Data/Items.DATA0", 0, 9);
  for (int pass = 0; pass < 3; ++pass) {
    merger_->RunMergePass();
    merger_->ProcessUnlockList(0);
  }
  EXPECT_EQ(merger_->MergedCount(), 2);
  const TLibraryFile lib(home_ / "Data" / "Items.data", "k");
  EXPECT_EQ(lib.ImageCount(), 20);
  EXPECT_EQ(lib.Entry(0), 96);
  // Every one of the 20 images has an index entry once both parts are in.
  for (std::int32_t i = 0; i < 20; ++i) EXPECT_NE(lib.Entry(i), -1) << i;
}

// The threads of the service: workers queue parts, the merge thread merges, the manager
// unlocks. Every part of every library ends up merged exactly once.
TEST_F(PartMergerTest, ThreadsTogetherMergeEveryPart) {
  std::atomic<bool> stop{false};
  // The merge thread waits at most 1 ms for a new queue entry between passes.
  std::thread mergeThread([&] {
    while (!stop) {
      merger_->RunMergePass();
      merger_->WaitMergerFileList().WaitForAppend(std::chrono::milliseconds(1));
    }
  });
  std::thread manager([&] {
    while (!stop) {
      // Each manager step moves the clock 100 ms, so lock ages and the unlock step's wait
      // threshold are passed quickly.
      clock_.Advance(100);
      merger_->ProcessUnlockList(0);
      std::this_thread::yield();
    }
  });
  std::vector<std::thread> workers;
  for (const auto& [name, s, e] :
       {std::tuple{"Data/Lib.wzl0", 0, 9}, std::tuple{"Data/Lib.wzl1", 10, 19}, std::tuple{"Data/Lib.wzl2", 20, 29},
        std::tuple{"Data/Items.data0", 0, 9}, std::tuple{"Data/Items.data1", 10, 19}}) {
    workers.emplace_back([this, name = std::string(name), s = s, e = e] { Queue(name, s, e); });
  }
  for (auto& w : workers) w.join();
  // This polls for up to about 20 seconds, until all five parts are counted as merged.
  for (int spin = 0; spin < 20000 && merger_->MergedCount() < 5; ++spin) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stop = true;
  // Wakes the merge thread from its wait so it sees stop and its join returns.
  merger_->WaitMergerFileList().WakeWaiters();
  mergeThread.join();
  manager.join();
  EXPECT_EQ(merger_->MergedCount(), 5);
  EXPECT_EQ(merger_->FailedCount(), 0);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(Info("Data/Lib.wzl").GetPartState(p), PsOk);
  const TLibraryFile lib(home_ / "Data" / "Lib.wzl", "k");
  for (std::int32_t i = 0; i < 30; ++i) EXPECT_NE(lib.Entry(i), -1) << i;
}

}  // namespace
}  // namespace brevlin
