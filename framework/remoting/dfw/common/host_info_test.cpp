/*
 * Checks the host-information functions against values that hold on whatever machine runs the
 * tests: fixed byte counts for the conversion to GiB, the platform's own facts for the rest. The
 * cached host name needs a separate probe process under a host name of its own, because the cache
 * lasts as long as its process.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/testing/utility_probe_runner.h"
#include "platform/platform.h"
#include "tests/support/platform_facts.h"

namespace QSK::Framework::Remoting {
namespace {

TEST(HostInfo, MemoryIsCountedInWholeGigabytes) {
  static const struct {
    const char* name;
    std::uint64_t bytes;
    std::int32_t gigabytes;
  } cases[] = {
      {"truncates", 17045651456u, 15},
      {"exactly 16 GiB", std::uint64_t{1} << 34, 16},
      {"just under 1 GiB", (std::uint64_t{1} << 30) - 1, 0},
      {"unknown", 0, 0},
      {"beyond the result's range", std::uint64_t{1} << 62,
       std::numeric_limits<std::int32_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::whole_gigabytes(c.bytes), c.gigabytes) << c.name;
}

TEST(HostInfo, FixedTextsAndCounts) {
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(get_os_type(), QSK::Testing::platformFacts().osType);
    EXPECT_EQ(get_platform_name(), QSK::Testing::platformFacts().platformName);
  }
  EXPECT_GE(get_num_cpus(), 1);
  // The machine's memory is not known beforehand, so the expected value is the platform's byte
  // count put through the conversion tested above.
  EXPECT_EQ(get_total_memory_gb(),
            detail::whole_gigabytes(QSK::Platform::totalPhysicalMemoryBytes()));
}

TEST(HostInfo, HostNameIsQueriedOnceAndKept) {
  std::string reason;
  if (!Testing::hostNamespacesUsable(reason)) GTEST_SKIP() << reason;
  // The system's host name changes between the calls; the cache does not.
  const auto result = Testing::runProbeAsHost(
      "qsk-first-name", "", {"host", "rename:qsk-second-name", "platformhost", "host"}, {});
  // The platformhost answer proves that the rename took effect; the last answer is therefore the
  // cached name, not a fresh query.
  const std::vector<std::string> answers = {"host qsk-first-name", "rename qsk-second-name",
                                            "platformhost qsk-second-name", "host qsk-first-name"};
  EXPECT_EQ(QSK::Testing::splitLines(result.err), answers);
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace QSK::Framework::Remoting
