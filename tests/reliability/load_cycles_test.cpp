// Load/unload cycles: the built module is loaded with dlopen, initialised, leads a short
// order, is finalised and unloaded, a thousand times in one process, with and without a
// QApplication of the host. Resident memory, open files and threads at cycle 10 and at the
// last cycle are printed and may not grow beyond a small tolerance. Under the sanitizers the
// run is shorter and the leak check at exit is what counts.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "exchange/pt_host.h"
#include "service_order.h"
#include "store/tariff_engine.h"

#if defined(__SANITIZE_ADDRESS__)
#define PT_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PT_UNDER_SANITIZER 1
#endif
#endif

namespace {
#ifdef PT_UNDER_SANITIZER
constexpr int kCycles = 100;
#else
constexpr int kCycles = 1000;
#endif
constexpr int kFirstMeasure = 10;
constexpr long kRssToleranceKb = 1024;

struct Figures {
  long rssKb = 0;
  int files = 0;
  int threads = 0;
};

int Entries(const char* folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

Figures Measure() {
  Figures figures;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) figures.rssKb = std::stol(line.substr(6));
  figures.files = Entries("/proc/self/fd");
  figures.threads = Entries("/proc/self/task");
  return figures;
}

bool ModuleMapped() {
  const std::string name = std::filesystem::path(PT_SERVICE_MODULE).filename();
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(name) != std::string::npos) return true;
  return false;
}

// One cycle: load, initialise, a short archived order, finalise, unload. Whether every
// service the order created was finished exactly once.
bool Cycle() {
  PtHost host(PT_SERVICE_MODULE);
  if (host.Initialize().result != 1) return false;
  service_order::SetUpExchange(host);
  service_order::Plan plan;
  plan.talkSeconds = 2;
  service_order::RunWhole(host, plan);
  if (!host.Finalize().result) return false;
  TariffEngine& tariff = host.Model().tariff.Engine();
  return !tariff.Services().empty() && tariff.NotFinishedOnce().empty() &&
         tariff.StrayServiceRequests() == 0;
}

class LoadCycles : public ::testing::TestWithParam<bool> {};

TEST_P(LoadCycles, MemoryFilesAndThreadsDoNotGrow) {
  const bool withApplication = GetParam();
  static int argc = 1;
  static char name[] = "test_load_cycles";
  static char* argv[] = {name, nullptr};
  std::unique_ptr<QApplication> application;
  if (withApplication) application = std::make_unique<QApplication>(argc, argv);

  Figures early;
  bool stayed = false;
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    ASSERT_TRUE(Cycle()) << "cycle " << cycle;
    if (cycle == 1) stayed = ModuleMapped();
    if (cycle == kFirstMeasure) early = Measure();
  }
  const Figures late = Measure();
  std::printf("load cycles %s QApplication: %d cycles; cycle %d: VmRSS %ld kB, %d files, %d "
              "threads; cycle %d: VmRSS %ld kB (%+ld kB), %d files, %d threads; the module %s "
              "after dlclose\n",
              withApplication ? "with" : "without", kCycles, kFirstMeasure, early.rssKb,
              early.files, early.threads, kCycles, late.rssKb, late.rssKb - early.rssKb,
              late.files, late.threads, stayed ? "stays mapped" : "is unmapped");
  EXPECT_EQ(late.files, early.files);
  EXPECT_EQ(late.threads, early.threads);
#ifndef PT_UNDER_SANITIZER
  // The sanitizers hold freed memory back on purpose; there the leak check speaks.
  EXPECT_LE(late.rssKb - early.rssKb, kRssToleranceKb);
#endif
}

INSTANTIATE_TEST_SUITE_P(Module, LoadCycles, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "WithQApplication" : "WithoutQApplication");
                         });
}  // namespace
