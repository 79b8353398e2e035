// Registration of the standard services: one shared object per service, kept
// alive by the registration and by the handles given out.
#include "qsk/services/standard_services.h"

#include <string>

#include "qsk/framework_interfaces.h"
#include "testing/services_fixture.h"

namespace QSK::Services::detail {
namespace {

// Checks that a standard service is one shared, counted object. One test compares instance IDs
// across two requests per name; the other follows an object through a weak reference as its
// registration and then its last handle go. Each test has its own host_, so unregistering here
// does not affect other tests.
class StandardServicesTest : public ServicesTest {};

TEST_F(StandardServicesTest, EachRequestGetsAHandleOnTheOneObject) {
  for (const char* name : {"QSK.Framework.ConfigurationManager", "QSK.Util.SystemUtils",
                           "QSK.Util.RegularExpressionFactory", "QSK.Framework.MessageDispatcher",
                           "QSK.Framework.Logger"}) {
    QSKResult_22_9 first;
    QSKResult_22_9 second;
    const QSKIService a = host_.getService(name, "", first);
    const QSKIService b = host_.getService(name, "", second);
    ASSERT_TRUE(first.ok() && second.ok()) << name;
    EXPECT_EQ(a.getRaw()->getInstanceID(), b.getRaw()->getInstanceID()) << name;
    // rfind with position 0 can match only at index 0, so this is a prefix test:
    // "QSK.Util.SystemUtils:SystemUtils" gives 0, a name without that prefix gives npos.
    EXPECT_EQ(a.getRaw()->getImplementationName().rfind(std::string(name) + ":", 0), 0u)
        << name << ": " << a.getRaw()->getImplementationName();
  }
}

TEST_F(StandardServicesTest, ObjectLivesWhileRegisteredOrHeld) {
  auto held = service<QSKIWeakReferenceSupportInterface>("QSK.Util.SystemUtils");
  ASSERT_NE(held.get(), nullptr);
  QSKSmartPointer<QSKIWeakReferenceInterface> weak = held->getWeakReference();
  ASSERT_NE(weak.get(), nullptr);

  host_.unregisterService("QSK.Util.SystemUtils");
  EXPECT_FALSE(weak->resolve().isNull()) << "the handle keeps the object";
  // The order matters: with the registration already gone, this handle is the last owner.
  held.release();
  EXPECT_TRUE(weak->resolve().isNull()) << "the last handle let go of it";
}

}  // namespace
}  // namespace QSK::Services::detail
