#include "framework/remoting/dfw/frame/logger_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "qsk/component_host.h"
#include "qsk/smart_pointer.h"
#include "tests/support/fake_object.h"

namespace QSK::Framework::Remoting {
namespace {

using QSK::Framework::Logger::QSKILoggerInterface;

// Counts the references the component holds on it.
class CountingLogger : public QSK::Testing::FakeObject<QSKILoggerInterface> {
 public:
  QSKResult_22_9 log(const std::string&, std::int32_t) override { return {}; }
};

// The process-wide instance, obtained once, is the state under test, so the
// steps run in order in one test (each test runs in a process of its own).
TEST(LoggerInstanceTest, ObtainsTheLoggerOnceAndKeepsIt) {
  EXPECT_EQ(acquire_logger(), nullptr) << "no kernel";

  QSK::Kernel::ComponentHost host;
  EXPECT_EQ(acquire_logger(), nullptr) << "a kernel without logger";

  // The component keeps its reference until it is unloaded, past this test;
  // the logger therefore outlives everything here.
  static CountingLogger& logger = *new CountingLogger;
  std::atomic<int> requests{0};
  host.registerService("QSK.Framework.Logger", [&](const std::string&, QSKResult_22_9&) {
    ++requests;
    logger.addReference();
    return QSKIService::adopt(&logger);
  });

  std::vector<QSKILoggerInterface*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = acquire_logger(); });
  for (auto& thread : threads) thread.join();

  for (QSKILoggerInterface* got : seen) EXPECT_EQ(got, &logger);
  EXPECT_EQ(requests.load(), 1);
  EXPECT_EQ(logger.references(), 1);
  EXPECT_EQ(acquire_logger(), &logger);
  EXPECT_EQ(requests.load(), 1);
}

}  // namespace
}  // namespace QSK::Framework::Remoting
