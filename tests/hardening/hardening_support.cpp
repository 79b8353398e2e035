/*
 * Lets a test run its own body in a child process. The parent starts this test binary again with a
 * filter for the current test and a marker in the environment; the child finds the marker and runs
 * the body, and its exit code decides the parent's result. Reads made in-process go through the
 * tool's operation table and JSON text.
 */
#include "tests/hardening/hardening_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tools/dfwconfig/json_output.h"
#include "tools/dfwconfig/operations.h"

namespace QSK::Testing::Hardening {
namespace {

// Marks a process started by runSelfAsPrivateHost.
constexpr const char* kPrivateHostVariable = "QSK_HARDENING_PRIVATE_HOST";

}  // namespace

bool inPrivateHost() { return std::getenv(kPrivateHostVariable) != nullptr; }

ProcessResult runSelfAsPrivateHost(const PrivateHost& host, const ProcessOptions& options,
                                   int seconds) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  ProcessOptions marked = options;
  // Set on the copy after the caller's options, so the marker stands whatever environment they
  // bring.
  marked.environment[kPrivateHostVariable] = "1";
  return runAsPrivateHost({QSK_HARDENING_SELF, filter}, host, marked, seconds);
}

bool reranAsPrivateHost(int seconds) {
  // Must come first: without it the child would start a child of its own.
  if (inPrivateHost()) return false;
  std::string reason;
  if (!privateHostsUsable(reason)) {
    // GTEST_SKIP returns without a value, so it needs a void lambda inside this bool function; the
    // caller still has to return on true.
    [&reason] { GTEST_SKIP() << reason; }();
    return true;
  }
  const ProcessResult child = runSelfAsPrivateHost(PrivateHost(), ProcessOptions(), seconds);
  EXPECT_EQ(child.exitCode, 0) << "the test as a private host: " << describe(child);
  return true;
}

Json readAsJson(QSK::Framework::Remoting::QSKIDfwConfigReaderInterface& reader,
                const std::string& command, const std::string& file) {
  const QSK::Tools::DfwConfig::Operation* operation = QSK::Tools::DfwConfig::findOperation(command);
  EXPECT_NE(operation, nullptr) << command;
  if (operation == nullptr) return Json();
  return Json::parse(
      QSK::Tools::DfwConfig::outcomeJsonText(operation->read(*operation, reader, file)));
}

}  // namespace QSK::Testing::Hardening
