/*
 * Exercises the service object against fakes that count references, live objects and requests. The
 * tests follow the object's count from creation to disposal, the order in which providers are
 * asked, and what a weak reference yields before and after the object goes. Several objects live
 * on the stack: their creator's reference is never released, so their count stays above 0 and no
 * handle disposes of them.
 */
#include "qsk/service_access.h"

#include <gtest/gtest.h>

#include "qsk/kernel/testing/kernel_fakes.h"

namespace {

using QSK::Kernel::Testing::CountingObject;
using QSK::Kernel::Testing::FakeProvider;

// The factory side of a service object: counts references and live objects
// and serves services through `provider`.
class FakeFactoryAccess final : public QSK::Testing::FakeObject<QSKIFactoryAccess> {
 public:
  // Starts with the test's own reference.
  explicit FakeFactoryAccess(FakeProvider* serviceProvider)
      : FakeObject(1), provider(serviceProvider) {}

  QSKSmartPointer<QSKIServiceProviderInterface> getServiceProvider() override {
    // wrap adds a reference that the returned pointer gives back, so the fake's count returns to 1
    // after a request.
    return QSKSmartPointer<QSKIServiceProviderInterface>::wrap(provider);
  }
  QSKSmartPointer<QSKIServicePublisherInterface> getServicePublisher() override { return {}; }
  QSKSmartPointer<QSKIServiceFactoryInterface> getServiceFactory() override { return {}; }
  void noteObjectCreated() override { ++live; }
  void noteObjectDestroyed() override { --live; }

  FakeProvider* provider;
  // Objects created with counting on and not yet destroyed.
  int live = 0;
};

class ServiceAccessTest : public ::testing::Test {
 protected:
  // The order of the members matters: the provider points at the service and the access at the
  // provider, and destruction runs the other way.
  CountingObject service;
  FakeProvider provider{"QSK.Test.Service", &service};
  FakeFactoryAccess access{&provider};
};

TEST_F(ServiceAccessTest, LastReleaseHandsTheObjectOut) {
  auto* object = new QSKServiceAccess_22_9(&access, true);
  // The test's own reference and the one the new object took.
  EXPECT_EQ(access.references(), 2);
  EXPECT_EQ(access.live, 1);
  EXPECT_EQ(object->compareReferenceCount(1), 0);

  object->addReference();
  EXPECT_GT(object->compareReferenceCount(1), 0);
  QSKIDisposable* dispose = object;  // must be cleared by a release that is not the last
  object->releaseReference(&dispose);
  EXPECT_EQ(dispose, nullptr);
  object->releaseReference(&dispose);
  EXPECT_EQ(dispose, static_cast<QSKIDisposable*>(object));
  // The last release has only handed the object out; its destructor runs with the dispose call
  // below.
  EXPECT_EQ(access.live, 1);

  dispose->dispose();
  EXPECT_EQ(access.live, 0);
  EXPECT_EQ(access.references(), 1);
}

TEST_F(ServiceAccessTest, UncountedObjectLeavesTheLiveCountAlone) {
  // A new object holds one reference, so this single release also disposes of it.
  qskRelease(static_cast<QSKIServiceAccess*>(new QSKServiceAccess_22_9(&access, false)));
  EXPECT_EQ(access.live, 0);
  EXPECT_EQ(access.references(), 1);
}

TEST_F(ServiceAccessTest, InterfacesItAnswers) {
  auto* object = new QSKServiceAccess_22_9(&access, true);
  void* out = nullptr;
  EXPECT_EQ(object->getInterface(QSKIServiceAccess::kInterfaceId, &out), 0);
  EXPECT_EQ(out, static_cast<QSKIServiceAccess*>(object));
  EXPECT_EQ(object->getInterface(QSKIServiceInterfaceId::kInterfaceId, &out), 0);
  EXPECT_EQ(object->getInterface(QSKIWeakReferenceSupportInterface::kInterfaceId, &out), 0);
  EXPECT_EQ(out, static_cast<QSKIWeakReferenceSupportInterface*>(object));
  // The object passes requests on to providers, but does not answer as one itself.
  EXPECT_EQ(object->getInterface(QSKIServiceProviderInterface::kInterfaceId, &out), 1);
  EXPECT_EQ(object->compareReferenceCount(1), 0);  // queries add no reference
  EXPECT_EQ(object->getServiceAccessObject(), static_cast<QSKIServiceAccess*>(object));
  // The temporary draws its own instance id, and needs no access to do so.
  EXPECT_NE(object->getInstanceID(), QSKServiceAccess_22_9(nullptr, false).getInstanceID());
  qskRelease(static_cast<QSKIServiceAccess*>(object));
}

TEST_F(ServiceAccessTest, RequestsTryAddedProvidersFirst) {
  // The object keeps a reference on the added provider until it goes.
  CountingObject extraService;
  FakeProvider extra("QSK.Test.Service", &extraService);
  // Declared after `extra`, so it is destroyed first and can still release its reference on that
  // provider.
  QSKServiceAccess_22_9 object(&access, true);
  QSKResult_22_9 result;
  // The overload without attributes passes on an empty string, which the fake records.
  QSKIService handle = object.getService("QSK.Test.Service", result);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(handle.getRaw(), &service);
  EXPECT_EQ(provider.lastAttributes, "");

  handle = object.getService("QSK.Test.Missing", "a=b");
  EXPECT_TRUE(handle.isNull());
  EXPECT_EQ(provider.lastAttributes, "a=b");
  object.getService("QSK.Test.Missing", "", result);
  EXPECT_EQ(result.status(), 99);

  object.addNewProvider(QSKSmartPointer<QSKIServiceProviderInterface>::wrap(&extra));
  handle = object.getService("QSK.Test.Service", "", result);
  EXPECT_EQ(handle.getRaw(), &extraService);
  // Still the three requests made before `extra` was added, as `extra` answered this one alone.
  EXPECT_EQ(provider.requests, 3);
  handle = object.getService("QSK.Test.Missing", "", result);  // the extra refuses, then the own
  EXPECT_EQ(extra.requests, 2);
  EXPECT_EQ(provider.requests, 4);
  // Five calls to getService, although the two providers together saw six requests: the last call
  // reached both.
  EXPECT_EQ(object.getServiceRequestCount(), 5);
  // The references taken for single requests have all been given back.
  EXPECT_EQ(provider.references(), 1);
  EXPECT_EQ(extra.references(), 2);  // the object's
}

TEST_F(ServiceAccessTest, WithoutFactoryAccessNothingIsServed) {
  // Counting is asked for, but without an access there is nobody to notify, so the flag has no
  // effect.
  QSKServiceAccess_22_9 object(nullptr, true);
  QSKResult_22_9 result;
  EXPECT_TRUE(object.getService("QSK.Test.Service", result).isNull());
  EXPECT_EQ(result.toString(0, 1),
            "QSKKernelErrors(1): The service QSK.Test.Service is not known.");
  EXPECT_TRUE(object.getQSKIServiceProvider().isNull());
}

TEST_F(ServiceAccessTest, WeakReferenceResolvesOnlyWhileTheObjectLives) {
  auto* object = new QSKServiceAccess_22_9(&access, true);
  QSKSmartPointer<QSKIWeakReferenceInterface> weak = object->getWeakReference();
  {
    const QSKIService strong = weak->resolve();
    EXPECT_EQ(strong.getRaw(), static_cast<QSKIServiceAccess*>(object));
    // Resolving raised the count from 1 to 2; the end of the block takes it back to 1.
    EXPECT_EQ(object->compareReferenceCount(2), 0);
  }
  EXPECT_EQ(object->compareReferenceCount(1), 0);
  qskRelease(static_cast<QSKIServiceAccess*>(object));
  EXPECT_EQ(access.live, 0);
  // The weak reference is still usable here, because it owns a share of the state whose object
  // pointer the destructor cleared.
  EXPECT_TRUE(weak->resolve().isNull());
}

TEST_F(ServiceAccessTest, ObjectHandleAddsAReference) {
  QSKServiceAccess_22_9 object(&access, false);
  {
    const QSKIService self = object.getQSKIService();
    EXPECT_EQ(self.getRaw(), static_cast<QSKIServiceAccess*>(&object));
    EXPECT_EQ(object.compareReferenceCount(2), 0);
  }
  EXPECT_EQ(object.compareReferenceCount(1), 0);
  EXPECT_EQ(object.trackObject().ok(), true);
}

}  // namespace
