/*
 * Builds the surroundings in which reader objects run in tests: a host with the standard services,
 * a factory access that counts the objects made on it, and wrappers around registered services.
 * The constructor empties the environment before it registers the services, makeReader then
 * creates readers on the access, and the destructor checks that objects and references are back at
 * zero. Wrapping a service relies on the host already serving it, because the wrapper passes
 * requests on to the handle it took beforehand.
 */
#include "framework/remoting/dfw/config/testing/reader_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "qsk/environment.h"
#include "qsk/message_tables.h"
#include "qsk/services/standard_services.h"

namespace QSK::Testing {

using QSK::Framework::Remoting::DfwConfigReader;
using QSK::Framework::Remoting::QSKIDfwConfigReaderInterface;

namespace {

// The framework environment keys that the readers consult.
constexpr const char* kReaderKeys[] = {"RemotingSMConfigFile", "RemotingDSConfigFile",
                                       "RemotingSDConfigFile", "RemotingNCConfigFile", "Resource"};

}  // namespace

void inFreshProcess(const std::function<std::string()>& check) {
  // In this style the child runs the test binary anew instead of continuing from a fork, so it
  // does not inherit process-wide state set up by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string problems = check();
        std::fputs(problems.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(problems.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

QSKResult_22_9 refusal(const std::string& what) {
  QSKResult_22_9 result(kRefusedStatus, QSK::Messages::kNoTable, kRefusedStatus);
  result.addParam(what);
  return result;
}

QSKSmartPointer<QSKIServiceProviderInterface> TestFactoryAccess::getServiceProvider() {
  return host_.serviceProvider();
}

QSKSmartPointer<QSKIServicePublisherInterface> TestFactoryAccess::getServicePublisher() {
  return {};
}

QSKSmartPointer<QSKIServiceFactoryInterface> TestFactoryAccess::getServiceFactory() { return {}; }

void TestFactoryAccess::noteObjectCreated() { created_.fetch_add(1); }

void TestFactoryAccess::noteObjectDestroyed() { destroyed_.fetch_add(1); }

void ReaderFixture::resetEnvironment() {
  clearQSKEnv_22_9();
  for (const char* key : kReaderKeys) setQSKEnvValue_22_9(key, "");
}

ReaderFixture::ReaderFixture() {
  resetEnvironment();
  QSK::Services::StandardServiceOptions options;
  options.messageDirectories = {QSK_TEST_MESSAGE_DIR};
  QSK::Services::registerStandardServices(host_, options);
}

ReaderFixture::~ReaderFixture() {
  // Members of a derived fixture are already destroyed when this body runs, so a reader handle
  // kept there does not count as live.
  EXPECT_EQ(access_.liveObjects(), 0) << "a reader object outlived its test";
  EXPECT_EQ(access_.references(), 0) << "a reference on the factory access was not released";
  clearQSKEnv_22_9();
}

ReaderFixture::ReaderHandle ReaderFixture::makeReader() {
  // The new object's one reference, the creator's, passes to the handle.
  auto* reader = new DfwConfigReader(&access_);
  return ReaderHandle::adopt(static_cast<QSKIDfwConfigReaderInterface*>(reader));
}

DfwConfigReader& ReaderFixture::object(const ReaderHandle& reader) {
  return static_cast<DfwConfigReader&>(*reader.get());
}

std::shared_ptr<ServiceInterposer> ReaderFixture::interpose(const std::string& name, int refusals) {
  auto state = std::make_shared<ServiceInterposer>();
  state->refusalsLeft = refusals;
  // Taken before the name is registered again; afterwards the lookup would return the interposer,
  // not the service behind it.
  auto real = std::make_shared<QSKIService>(realService(name));
  host_.registerService(name, [state, real, name](const std::string&, QSKResult_22_9& result) {
    ++state->requests;
    QSKIService handle;
    if (state->refusalsLeft != 0) {
      // Only a positive count runs down. With 2, requests one and two are refused and the third is
      // served; with -1 the count never reaches 0, so every request is refused.
      if (state->refusalsLeft > 0) --state->refusalsLeft;
      result = refusal(name);
      return handle;
    }
    result = QSKResult_22_9();
    handle.assignInterface(real->getRaw());
    return handle;
  });
  return state;
}

QSKIService ReaderFixture::realService(const std::string& name) {
  QSKResult_22_9 result;
  QSKIService handle = host_.getService(name, "", result);
  // A failed expectation does not stop the function, so the caller still receives the handle, even
  // a null one.
  EXPECT_TRUE(result.ok() && !handle.isNull()) << name << " is not served";
  return handle;
}

}  // namespace QSK::Testing
