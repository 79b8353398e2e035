/*
 * Checks which source wins when a key is set both by the host and in the process environment, and
 * how a list is put together from a value and appended entries. The store is shared by the whole
 * process, so the fixture clears it after each test.
 */
#include "qsk/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/support/platform_facts.h"

namespace {

// Lets a whole list, order included, be compared in one expectation.
std::vector<std::string> toVector(const QSKSequence<std::string>& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

class EnvironmentTest : public ::testing::Test {
 protected:
  void TearDown() override { clearQSKEnv_22_9(); }
};

TEST_F(EnvironmentTest, HostEntriesWinOverTheProcessEnvironment) {
  // PATH is set for any test run; the process environment is left alone.
  const char* path = std::getenv("PATH");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(getQSKEnvValue_22_9("PATH"), path);
  setQSKEnvValue_22_9("PATH", "/host/bin");
  EXPECT_EQ(getQSKEnvValue_22_9("PATH"), "/host/bin");
  // Empty is a value of its own here and does not uncover the process variable.
  setQSKEnvValue_22_9("PATH", "");
  EXPECT_EQ(getQSKEnvValue_22_9("PATH"), "");
  clearQSKEnv_22_9();
  EXPECT_EQ(getQSKEnvValue_22_9("PATH"), path);
  EXPECT_EQ(getQSKEnvValue_22_9("QSK_KERNEL_TEST_SURELY_UNSET"), "");
}

TEST_F(EnvironmentTest, ListsSplitAndAppend) {
  EXPECT_TRUE(getQSKEnv_22_9("KernelTestResource").empty());
  appendQSKEnv_22_9("KernelTestResource", "/extra/one");
  // Empty pieces, at either end and between separators, are dropped.
  std::string list = "::/a::/b:";
  // The literal is written with ':' and then turned into the platform's own separator.
  std::replace(list.begin(), list.end(), ':', QSK::Testing::platformFacts().pathListSeparator);
  setQSKEnvValue_22_9("KernelTestResource", list);
  appendQSKEnv_22_9("KernelTestResource", "/extra/two");
  // "/extra/one" was appended before the value was set, yet it follows "/a" and "/b", because
  // appended entries come after the split value.
  EXPECT_EQ(toVector(getQSKEnv_22_9("KernelTestResource")),
            (std::vector<std::string>{"/a", "/b", "/extra/one", "/extra/two"}));
  // The single-value read returns the text as it was set, with its empty pieces and without the
  // appended entries.
  EXPECT_EQ(getQSKEnvValue_22_9("KernelTestResource"), list);
}

}  // namespace
