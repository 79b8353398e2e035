// "QSK.Framework.Logger".
#include "qsk/services/logger.h"

#include <string>

#include "testing/services_fixture.h"

namespace QSK::Services::detail {
namespace {

using QSK::Framework::Logger::QSKILoggerInterface;

// Runs the logger as the host hands it out, with standard error captured around the calls, so that
// the written text and the returned result are both checked.
class LoggerTest : public ServicesTest {};

TEST_F(LoggerTest, WritesOneLinePerMessageToStandardError) {
  auto logger = service<QSKILoggerInterface>("QSK.Framework.Logger");
  ::testing::internal::CaptureStderr();
  for (std::int32_t level = 1; level <= 4; ++level) {
    EXPECT_TRUE(logger->log("message " + std::to_string(level), level).ok());
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ERROR message 1\nWARNING message 2\nINFO message 3\nDEBUG message 4\n");
}

TEST_F(LoggerTest, UnknownLevelsAreRefused) {
  auto logger = service<QSKILoggerInterface>("QSK.Framework.Logger");
  ::testing::internal::CaptureStderr();
  // Level 5 has no name, so log returns before it builds a line; the empty capture shows that
  // nothing was written.
  const QSKResult_22_9 result = logger->log("lost", 5);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(result.toString(0, 0), "unknown log level 5 (known: 1 to 4)");
  EXPECT_FALSE(logger->log("lost", 0).ok());
}

class NoLoggerTest : public ServicesTest {
 protected:
  // The constructor runs before SetUp, so the option is already changed when the fixture is set
  // up.
  NoLoggerTest() { options_.withLogger = false; }
};

TEST_F(NoLoggerTest, LoggerCanBeLeftOut) {
  QSKResult_22_9 granted;
  EXPECT_TRUE(host_.getService("QSK.Framework.Logger", "", granted).isNull());
  EXPECT_FALSE(granted.ok());
}

}  // namespace
}  // namespace QSK::Services::detail
