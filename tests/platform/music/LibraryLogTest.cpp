// What the C libraries log is kept for the next failure report. FluidSynth
// may log on the audio thread, so keeping a message must not allocate, and
// messages logged from several threads at once must never be torn.

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "AllocationCount.h"
#include "platform/music/LibraryLog.h"

using tw::test::allocations;
using tw::test::counting;

void* operator new(std::size_t size) {
  if (counting) {
    ++allocations;
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
// The nothrow form too (std::stable_sort's buffer takes it): under the
// sanitizer its own would hand out memory that the delete above frees with
// free, which it reports as a mismatch.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) {
    ++allocations;
  }
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace tw {
namespace {

class LibraryLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallLibraryLogs();
    TakeLibraryError();  // what earlier tests left
  }
};

TEST_F(LibraryLogTest, KeepsTheLastErrorUntilTaken) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> logged;
    std::string expected;
  };
  const std::string longText(2000, 'x');
  const Case cases[] = {
      {"nothing logged", {}, ""},
      {"one error", {{FLUID_ERR, "cannot open the file"}}, "cannot open the file"},
      {"the last of several errors", {{FLUID_ERR, "first"}, {FLUID_PANIC, "second"}}, "second"},
      {"warnings and notes are not kept",
       {{FLUID_WARN, "warned"}, {FLUID_INFO, "noted"}, {FLUID_DBG, "dbg"}},
       ""},
      {"an error before a warning", {{FLUID_ERR, "broken"}, {FLUID_WARN, "warned"}}, "broken"},
      {"a long message is cut, not overrun", {{FLUID_ERR, longText}}, std::string(511, 'x')},
      {"more errors than the ring holds",
       {{FLUID_ERR, "1"},
        {FLUID_ERR, "2"},
        {FLUID_ERR, "3"},
        {FLUID_ERR, "4"},
        {FLUID_ERR, "5"},
        {FLUID_ERR, "6"},
        {FLUID_ERR, "7"},
        {FLUID_ERR, "8"},
        {FLUID_ERR, "9"},
        {FLUID_ERR, "10"}},
       "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [level, text] : c.logged) {
      fluid_log(level, "%s", text.c_str());
    }
    EXPECT_EQ(TakeLibraryError(), c.expected);
    EXPECT_EQ(TakeLibraryError(), "") << "a message is taken once";
  }
}

TEST_F(LibraryLogTest, KeepingAnErrorAllocatesNothing) {
  // Longer than any short-string buffer: a std::string copy would allocate.
  const std::string text(300, 'e');
  counting = true;
  allocations = 0;
  fluid_log(FLUID_ERR, "%s", text.c_str());
  fluid_log(FLUID_WARN, "%s", text.c_str());
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(TakeLibraryError(), text);
}

TEST_F(LibraryLogTest, MessagesFromManyThreadsAreNeverTorn) {
  // Each writer logs lines of one letter; a line taken while others write
  // must still be one letter throughout, at its full length.
  constexpr int kWriters = 4;
  constexpr std::size_t kLength = 400;
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  writers.reserve(kWriters);
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([w, &stop] {
      const std::string line(kLength, static_cast<char>('a' + w));
      while (!stop.load()) {
        fluid_log(FLUID_ERR, "%s", line.c_str());
      }
    });
  }
  // Until enough lines were checked; the bound only ends a run on a machine
  // too busy to start the writers.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int seen = 0;
  while (seen < 200 && std::chrono::steady_clock::now() < giveUp) {
    const std::string text = TakeLibraryError();
    if (text.empty()) {
      continue;
    }
    ++seen;
    ASSERT_EQ(text.size(), kLength);
    ASSERT_EQ(text.find_first_not_of(text[0]), std::string::npos) << text;
  }
  stop = true;
  for (std::thread& t : writers) {
    t.join();
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace tw
