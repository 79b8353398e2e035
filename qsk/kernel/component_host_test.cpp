/*
 * Exercises a ComponentHost from the outside: lookup of registered services, the global kernel
 * access, and loading and unloading of a component library. A lookup can be answered by a creator
 * registered on the host or by a service that the loaded component publishes. The test component
 * is steered and watched through the host environment: KernelTestTypeCode and KernelTestInitStatus
 * are set before a load, and KernelTestEvents is read afterwards to see whether its factory was
 * destroyed. Reference counts on the fakes show whether handed-out references came back, and most
 * failures are compared as complete message texts.
 */
#include "qsk/component_host.h"

#include <gtest/gtest.h>

#include <vector>

#include "qsk/environment.h"
#include "qsk/factory.h"
#include "qsk/kernel/testing/kernel_fakes.h"
#include "qsk/kernel_access.h"
#include "qsk/message_tables.h"
#include "qsk/services/logger.h"

namespace {

using QSK::Framework::Logger::QSKILoggerInterface;
using QSK::Kernel::ComponentHost;
using QSK::Kernel::Testing::CountingObject;

constexpr const char* kTestComponent = KERNEL_TEST_COMPONENT;

// Starts with the test's own reference.
class FakeLogger final : public QSK::Testing::FakeObject<QSKILoggerInterface> {
 public:
  FakeLogger() : FakeObject(1) {}
  QSKResult_22_9 log(const std::string& message, std::int32_t) override {
    lines.push_back(message);
    return QSKResult_22_9();
  }

  std::vector<std::string> lines;
};

// Serves `object` for every request (adds a reference).
ComponentHost::ServiceCreator serving(QSKIServiceInterface* object) {
  // The lambda keeps only the raw pointer, so `object` has to stay alive for as long as the
  // creator can be called. The reference is taken anew in each call and belongs to the returned
  // handle.
  return [object](const std::string&, QSKResult_22_9&) {
    QSKIService handle;
    handle.assignInterface(object);
    return handle;
  };
}

class ComponentHostTest : public ::testing::Test {
 protected:
  // The entries sit in process-wide storage, so a leftover KernelTestInitStatus of 3 would make
  // the next test's load fail as well.
  void TearDown() override { clearQSKEnv_22_9(); }

  // Declared before the host, which must be gone before the objects it hands out.
  CountingObject service;
  FakeLogger logger;
  ComponentHost host;
};

TEST_F(ComponentHostTest, RegisteredServices) {
  host.registerService("QSK.Test.Service", serving(&service));
  host.registerService("QSK.Test.Broken",
                       [](const std::string& attributes, QSKResult_22_9& result) {
                         // With kNoTable there is no message text to look up, so the result prints
                         // as its number and parameters: error 77 [a=b]. The parameter also proves
                         // that the attributes reached the creator.
                         result = QSKResult_22_9(77, QSK::Messages::kNoTable, 77);
                         result.addParam(attributes);
                         return QSKIService();
                       });
  // Returns a null handle but leaves the result untouched. The host has to turn that into a
  // failure of its own, error 6, or the caller would see success without an object.
  host.registerService("QSK.Test.Silent",
                       [](const std::string&, QSKResult_22_9&) { return QSKIService(); });

  static const struct {
    const char* name;
    const char* service;
    bool served;
    const char* text;
  } cases[] = {
      {"served", "QSK.Test.Service", true, "success"},
      {"refusal passes", "QSK.Test.Broken", false, "error 77 [a=b]"},
      {"empty without failure", "QSK.Test.Silent", false,
       "QSKKernelErrors(6): The factory of the service QSK.Test.Silent could not create an "
       "object."},
      {"unknown", "QSK.Test.Unknown", false,
       "QSKKernelErrors(1): The service QSK.Test.Unknown is not known."},
  };
  for (const auto& c : cases) {
    QSKResult_22_9 result(5, 0, 5);  // a stale failure must not survive
    const QSKIService handle = host.getService(c.service, "a=b", result);
    EXPECT_EQ(!handle.isNull(), c.served) << c.name;
    EXPECT_EQ(result.toString(0, 1), c.text) << c.name;
  }
  // The handle of the served case ended with its loop pass; a higher count would mean that a
  // reference was left behind.
  EXPECT_EQ(service.references(), 1);

  host.unregisterService("QSK.Test.Service");
  QSKResult_22_9 result;
  // After the withdrawal the name is treated just like one that was never registered.
  EXPECT_TRUE(host.getService("QSK.Test.Service", "", result).isNull());
  EXPECT_EQ(result.code(), QSK::Kernel::kServiceNotFound);
}

TEST_F(ComponentHostTest, KernelAccessAndLogger) {
  QSK::Framework::QSKIKernelAccessInterface* kernel = getKernelAccessInterface_22_9();
  ASSERT_NE(kernel, nullptr);
  QSKSmartPointer<QSKILoggerInterface> pointer;
  QSKResult_22_9 result = kernel->getLogger(pointer);
  EXPECT_EQ(result.toString(0, 1), "QSKKernelErrors(7): No logger service is registered.");
  EXPECT_TRUE(pointer.isNull());

  // A logger service that is not a logger is no logger either.
  CountingObject notALogger(1);
  // The lookup finds an object here, but that object does not offer the logger interface. The
  // count checked below shows that the reference taken on the way was given back.
  host.registerService("QSK.Framework.Logger", serving(&notALogger));
  EXPECT_EQ(kernel->getLogger(pointer).code(), QSK::Kernel::kNoLogger);
  EXPECT_TRUE(pointer.isNull());
  EXPECT_EQ(notALogger.references(), 1);

  // A second registration under the same name replaces the first creator, so `notALogger` is no
  // longer reachable through the host.
  host.registerService("QSK.Framework.Logger", serving(&logger));
  EXPECT_TRUE(kernel->getLogger(pointer).ok());
  // Fatal on mismatch, because the next statement dereferences the pointer.
  ASSERT_EQ(pointer.get(), &logger);
  pointer->log("hello", 3);
  EXPECT_EQ(logger.lines, std::vector<std::string>{"hello"});
  // Gives back the reference that getLogger handed out; the 1 that remains is the test's own.
  pointer.release();
  EXPECT_EQ(logger.references(), 1);

  EXPECT_FALSE(kernel->getServicePublisher().isNull());
  EXPECT_EQ(kernel->getServiceProvider().get(), host.serviceProvider().get());
}

// Does without the fixture, whose own host would still be alive at the last check and keep the
// accessor from returning null.
TEST(ComponentHostLifetime, KernelAccessEndsWithTheHost) {
  {
    ComponentHost host;
    EXPECT_NE(getKernelAccessInterface_22_9(), nullptr);
  }
  EXPECT_EQ(getKernelAccessInterface_22_9(), nullptr);
}

TEST_F(ComponentHostTest, LoadFailures) {
  QSKResult_22_9 result = host.loadComponent("/nonexistent/libnothing.so");
  EXPECT_EQ(result.code(), QSK::Kernel::kComponentNotLoadable);
  ASSERT_EQ(result.paramCount(), 2);
  EXPECT_EQ(result.param(0), "/nonexistent/libnothing.so");
  // The second parameter carries the reason for the failed load. Its wording depends on the
  // platform, so only the library name is searched for.
  EXPECT_NE(result.param(1).find("libnothing.so"), std::string::npos) << result.param(1);

  // This library can be opened, so the load gets one step further than above and fails at the
  // search for the entry point.
  result = host.loadComponent(KERNEL_LIBRARY);
  EXPECT_EQ(result.toString(0, 1), std::string("QSKKernelErrors(3): The component ") +
                                       KERNEL_LIBRARY + " has no entry point QSK_Comp_Init.");
  // A failed load leaves the host empty, which is why the unload that follows reports error 8.
  EXPECT_FALSE(host.hasComponent());
  EXPECT_EQ(host.unloadComponent().toString(0, 1), "QSKKernelErrors(8): No component is loaded.");
}

TEST_F(ComponentHostTest, LoadServeAndUnload) {
  ASSERT_TRUE(host.loadComponent(kTestComponent).ok());
  EXPECT_TRUE(host.hasComponent());
  // A host holds one component at a time. Loading the same path again is refused, and the checks
  // below show that the first load stays intact.
  EXPECT_EQ(host.loadComponent(kTestComponent).code(), QSK::Kernel::kComponentNotLoadable);
  ASSERT_EQ(host.publishedServices().length(), 1u);
  EXPECT_EQ(host.publishedServices()[0], "QSK.Test.Counter");
  EXPECT_EQ(host.componentInfo("Name"), "QSK.Test.Counter");
  QSKSequence<std::string> table;
  // Shows that serviceVersionTable replaces the content of the sequence; appending would give a
  // length of 2.
  table.append("stale");
  host.serviceVersionTable(table);
  ASSERT_EQ(table.length(), 1u);
  EXPECT_EQ(table[0], "QSK.Test.Counter=1.0");

  QSKResult_22_9 result;
  // This handle is what blocks the first unload below.
  QSKIService object = host.getService("QSK.Test.Counter", "", result);
  ASSERT_TRUE(result.ok()) << result.toString(0, 1);
  EXPECT_EQ(object.getRaw()->getImplementationName(), "QSK.Test.Counter:Counter");

  result = host.unloadComponent();
  EXPECT_EQ(result.toString(0, 1), std::string("QSKKernelErrors(4): The component ") +
                                       kTestComponent +
                                       " cannot be unloaded: service objects are alive.");
  EXPECT_TRUE(host.hasComponent());
  // No event yet: the refused unload must not have begun to tear down the factory.
  EXPECT_TRUE(getQSKEnv_22_9("KernelTestEvents").empty());

  // Drops the last outside reference; without this the second unload would be refused like the
  // first.
  object.release();
  ASSERT_TRUE(host.unloadComponent().ok());
  EXPECT_FALSE(host.hasComponent());
  const QSKSequence<std::string> events = getQSKEnv_22_9("KernelTestEvents");
  // Exactly one entry, so the factory was destroyed once and not merely withdrawn.
  ASSERT_EQ(events.length(), 1u);
  EXPECT_EQ(events[0], "factory destroyed");
  // An unload also clears what the component had contributed: its published names, its info values
  // and its answers to lookups.
  EXPECT_TRUE(host.publishedServices().empty());
  EXPECT_EQ(host.componentInfo("Name"), "");
  EXPECT_TRUE(host.getService("QSK.Test.Counter", "", result).isNull());

  // Loadable again once unloaded.
  ASSERT_TRUE(host.loadComponent(kTestComponent).ok());
  EXPECT_TRUE(host.unloadComponent().ok());
}

TEST_F(ComponentHostTest, RefusedFactoryFailsTheLoad) {
  // The text is well formed, so the refusal rests on the name alone: it describes QSK.Test.Other
  // while the component publishes QSK.Test.Counter.
  setQSKEnvValue_22_9("KernelTestTypeCode",
                      QSK::Kernel::encodeServiceTypeCode({{}, "QSK.Test.Other", 1, 0, 0, 0}));
  const QSKResult_22_9 result = host.loadComponent(kTestComponent);
  EXPECT_EQ(result.toString(0, 1),
            "QSKKernelErrors(5): The factory of the service QSK.Test.Counter is refused: the "
            "type-code text describes the service QSK.Test.Other");
  EXPECT_FALSE(host.hasComponent());
  // The single event shows that the refused factory was destroyed before loadComponent returned.
  EXPECT_EQ(getQSKEnv_22_9("KernelTestEvents").length(), 1u);
}

TEST_F(ComponentHostTest, FailingInitFailsTheLoad) {
  // The environment holds text, so the status is passed as "3" and comes back as the number in the
  // message below.
  setQSKEnvValue_22_9("KernelTestInitStatus", "3");
  const QSKResult_22_9 result = host.loadComponent(kTestComponent);
  // With 0 as its second argument toString leaves out the leading table name and code that the
  // other tests expect with 1.
  EXPECT_EQ(result.toString(0, 0), std::string("The component ") + kTestComponent +
                                       " cannot be loaded: QSK_Comp_Init returned 3");
  EXPECT_FALSE(host.hasComponent());
  EXPECT_TRUE(host.publishedServices().empty());
  // The factory already existed when the entry point reported its failure, so the failed load has
  // to remove it again.
  EXPECT_EQ(getQSKEnv_22_9("KernelTestEvents").length(), 1u);
}

TEST_F(ComponentHostTest, RegisteredServiceWinsOverAPublishedOne) {
  ASSERT_TRUE(host.loadComponent(kTestComponent).ok());
  host.registerService("QSK.Test.Counter", serving(&service));
  QSKResult_22_9 result;
  // Both sources know the name, and comparing raw pointers tells which one answered. The handle is
  // a temporary, so its reference is gone at the end of the statement.
  EXPECT_EQ(host.getService("QSK.Test.Counter", "", result).getRaw(), &service);
}

}  // namespace
