/*
 * Exercises service factories against a live ComponentHost, together with the type code text a
 * factory is published under. The ServiceTypeCode tests encode, decode and damage such texts
 * without a host. In the FactoryTest cases a WidgetFactory asks the host's publisher to publish it
 * while it is being constructed, and requests made through the host then end in its create(). The
 * number of create() calls, the addresses of the objects and checkServiceUnpublish() show which
 * factory served a request and whether its objects are still held.
 */
#include "qsk/factory.h"

#include <gtest/gtest.h>

#include "qsk/component_host.h"
#include "qsk/service_access.h"

namespace {

using QSK::Kernel::ComponentHost;
using QSK::Kernel::decodeServiceTypeCode;
using QSK::Kernel::encodeServiceTypeCode;
using QSK::Kernel::ServiceTypeCode;

constexpr const char* kService = "QSK.Test.Widget";
constexpr QSKUUID kWidgetId{{0x7E, 0x57, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03}};

class Widget final : public QSKServiceAccess_22_9 {
 public:
  explicit Widget(QSKIFactoryAccess* access) : QSKServiceAccess_22_9(access, true) {}
};

class WidgetFactory final : public QSKFactory_22_9 {
 public:
  // `shared` chooses between one object for all requests and a new object for each. The base class
  // publishes from its constructor, so a WidgetFactory needs no separate publishing step.
  WidgetFactory(QSKSmartPointer<QSKIServicePublisherInterface>& publisher, bool shared,
                const std::string& typeCodeText, bool& destroyed)
      : QSKFactory_22_9(publisher, kService, shared, "3", "14", typeCodeText),
        destroyed_(destroyed) {}
  ~WidgetFactory() override { destroyed_ = true; }

  QSKIServiceInterface* create(QSKIFactoryAccess* access) override {
    // Counted before the outcome is chosen, so a failed creation counts as well. Tests rely on
    // this to tell a failed create() from a request that never got this far.
    ++created;
    return failCreate ? nullptr : static_cast<QSKIServiceAccess*>(new Widget(access));
  }

  bool failCreate = false;
  int created = 0;

 private:
  // Refers to the fixture's flag, which must outlive the factory because the destructor writes
  // through it.
  bool& destroyed_;
};

// Agrees with what WidgetFactory passes to its base: the same service name, and versions 3 and 14
// as numbers instead of strings.
std::string widgetText() { return encodeServiceTypeCode({kWidgetId, kService, 3, 14, 2, 0}); }

class FactoryTest : public ::testing::Test {
 protected:
  QSKSmartPointer<QSKIServicePublisherInterface> publisher() {
    return narrow<QSKIServicePublisherInterface>(host.serviceProvider());
  }
  // The returned pointer is for inspection only: the host destroys the factory, so a test must not
  // delete it. The publisher needs a named variable because WidgetFactory takes it by non-const
  // reference.
  WidgetFactory* publish(bool shared, const std::string& text = widgetText()) {
    QSKSmartPointer<QSKIServicePublisherInterface> pub = publisher();
    return new WidgetFactory(pub, shared, text, destroyed);
  }
  QSKIService request(QSKResult_22_9& result) { return host.getService(kService, "", result); }

  // Declared before the host, which destroys the factories.
  bool destroyed = false;
  ComponentHost host;
};

// Both directions are held against one fixed text, since a mere round trip would also pass if
// encoder and decoder shared a mistake.
TEST(ServiceTypeCode, TheComponentsText) {
  const std::string text =
      "c733a53d00bb7de43e339ac4eb7f26254c0000000e2600000051534b2e4672616d65776f726b2e52656d6f74"
      "696e672e446677436f6e666967526561646572c733a53d00bb7de43e339ac4eb7f2625160000000900000004"
      "00000000;";
  // 32 identifier digits, 152 digits for a body of 76 bytes, and the closing semicolon make 185.
  ASSERT_EQ(text.size(), 185u);
  const QSKUUID id{{0xC7, 0x33, 0xA5, 0x3D, 0x00, 0xBB, 0x7D, 0xE4, 0x3E, 0x33, 0x9A, 0xC4, 0xEB,
                    0x7F, 0x26, 0x25}};
  EXPECT_EQ(encodeServiceTypeCode({id, "QSK.Framework.Remoting.DfwConfigReader", 22, 9, 4, 0}),
            text);
  ServiceTypeCode code;
  std::string reason;
  ASSERT_TRUE(decodeServiceTypeCode(text, code, reason)) << reason;
  EXPECT_EQ(code.id, id);
  EXPECT_EQ(code.name, "QSK.Framework.Remoting.DfwConfigReader");
  EXPECT_EQ(code.majorVersion, 22u);
  EXPECT_EQ(code.minorVersion, 9u);
  EXPECT_EQ(code.operationCount, 4u);
}

// Each damaged text must be refused for the expected reason, which shows that the intended check
// caught it and not another one.
TEST(ServiceTypeCode, MalformedTexts) {
  const std::string good = widgetText();
  const std::string idHex = good.substr(0, 32);
  std::string otherBodyId = good;
  // Two digits stand for a byte and the body starts at 32. The 15 is the length of kService, so a
  // longer service name would move this offset, now 32 + 2 * 24 = 80.
  otherBodyId[32 + 2 * (4 + 1 + 4 + 15)] = 'f';  // first identifier byte in the body
  std::string wrongKind = good;
  // Skips the 4 length bytes (8 digits) and lands on the second digit of the kind byte, at 41. An
  // 'f' is still a valid digit, so the text gets past the digit check.
  wrongKind[32 + 8 + 1] = 'f';
  std::string longerLength = good;
  longerLength[32] = 'f';
  std::string upper = good;
  upper[0] = 'A';
  // Cutting two characters and putting the semicolon back leaves an odd number of digits, while
  // cutting three removes a whole byte. That is why "odd body" and "short body" fail for different
  // reasons.
  static const struct {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"no terminator", good.substr(0, good.size() - 1), "does not end with \";\""},
      {"empty", "", "does not end with \";\""},
      {"upper-case identifier", upper, "32 lower-case hexadecimal digits"},
      {"identifier only", idHex + ";", "too short"},
      {"odd body", good.substr(0, good.size() - 2) + ";", "not lower-case hexadecimal"},
      {"short body", good.substr(0, good.size() - 3) + ";", "body length does not match"},
      {"body length", longerLength, "body length does not match"},
      {"kind", wrongKind, "does not describe a service"},
      {"body identifier", otherBodyId, "identifier differs"},
      {"garbage body", idHex + "zz" + good.substr(34), "not lower-case hexadecimal"},
  };
  for (const auto& c : cases) {
    ServiceTypeCode code;
    std::string reason;
    EXPECT_FALSE(decodeServiceTypeCode(c.text, code, reason)) << c.name;
    // A substring is enough here, so the rest of the wording may change without breaking the test.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
  }
}

TEST_F(FactoryTest, PublishedFactoryServesNewObjects) {
  WidgetFactory* factory = publish(false);
  EXPECT_EQ(host.publishedServices().length(), 1u);
  EXPECT_EQ(factory->getFactoryAttribute("MajorVersion"), "3");
  EXPECT_EQ(factory->getFactoryAttribute("MinorVersion"), "14");
  EXPECT_EQ(factory->getFactoryAttribute("Version"), "");
  EXPECT_EQ(factory->getImplementationName(), "QSK.Test.Widget:QSKFactory");

  QSKResult_22_9 result;
  QSKIService first = request(result);
  ASSERT_TRUE(result.ok()) << result.toString(0, 1);
  QSKIService second = request(result);
  ASSERT_FALSE(first.isNull());
  // An unshared factory creates an object per request, hence two addresses and a count of 2.
  EXPECT_NE(first.getRaw(), second.getRaw());
  EXPECT_EQ(factory->created, 2);

  {
    // The objects reach the factory through their service access.
    const auto access = narrow<QSKIServiceAccess>(first);
    EXPECT_EQ(access->getQSKIServiceFactory().get(), factory);
    EXPECT_EQ(access->getQSKIServicePublisher().get(), publisher().get());
    EXPECT_FALSE(access->getQSKIServiceProvider().isNull());
  }

  // `access` held a further reference to the first object. Its block has ended by now, so the two
  // releases below really give up the last references, and the factory may be unpublished only
  // after the second.
  EXPECT_FALSE(factory->checkServiceUnpublish());
  first.release();
  EXPECT_FALSE(factory->checkServiceUnpublish());
  second.release();
  EXPECT_TRUE(factory->checkServiceUnpublish());
}

// Walks through three refusals. Only the first reaches create(), which is why the count is still 1
// at the end.
TEST_F(FactoryTest, FailedCreationAndOrphanedFactoryRefuse) {
  WidgetFactory* factory = publish(false);
  factory->failCreate = true;
  QSKResult_22_9 result;
  EXPECT_TRUE(request(result).isNull());
  EXPECT_EQ(result.toString(0, 1),
            "QSKKernelErrors(6): The factory of the service QSK.Test.Widget could not create an "
            "object.");

  QSKSmartPointer<QSKIServiceProviderInterface> provider = host.serviceProvider();
  QSKIService out;
  // Asks the factory directly, past the host's lookup by name, so the factory itself has to turn
  // down a foreign service name.
  result = factory->getServiceInstance("QSK.Test.Other", provider, out);
  EXPECT_EQ(result.code(), QSK::Kernel::kServiceNotFound);
  // Creation would work again from here on, so the next refusal can only come from orphaning the
  // factory.
  factory->failCreate = false;
  factory->orphanFactory();
  result = factory->getServiceInstance(kService, provider, out);
  EXPECT_EQ(result.code(), QSK::Kernel::kServiceNotFound);
  EXPECT_TRUE(out.isNull());
  EXPECT_EQ(factory->created, 1);
}

TEST_F(FactoryTest, SharedFactoryServesOneObject) {
  WidgetFactory* factory = publish(true);
  QSKResult_22_9 result;
  QSKIService first = request(result);
  QSKIService second = request(result);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.getRaw(), second.getRaw());
  EXPECT_EQ(factory->created, 1);
  // Two clients hold the shared object here. The factory's own reference does not count as use, as
  // the check after both releases shows.
  EXPECT_FALSE(factory->checkServiceUnpublish());
  first.release();
  second.release();
  // Only the factory holds it now.
  EXPECT_TRUE(factory->checkServiceUnpublish());
}

TEST_F(FactoryTest, RefusedPublications) {
  static const struct {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"malformed", "c733;", "32 lower-case hexadecimal digits"},
      {"other service", encodeServiceTypeCode({kWidgetId, "QSK.Test.Gadget", 1, 0, 0, 0}),
       "describes the service QSK.Test.Gadget"},
  };
  QSKSmartPointer<QSKIServicePublisherInterface> pub = publisher();
  for (const auto& c : cases) {
    // The constructor's publication is refused; asking again shows why.
    auto* factory = new WidgetFactory(pub, false, c.text, destroyed);
    // A constructor cannot return the refusal, so the same publication is repeated to obtain its
    // result.
    const QSKResult_22_9 verdict = pub->publishFactory(factory, kService, c.text);
    EXPECT_EQ(verdict.code(), QSK::Kernel::kFactoryRefused) << c.name;
    EXPECT_NE(verdict.toString(0, 0).find(c.reason), std::string::npos)
        << c.name << ": " << verdict.toString(0, 0);
  }
  // Neither the attempt in the constructor nor the repeated one may leave an entry behind, and a
  // request must find no service.
  EXPECT_TRUE(host.publishedServices().empty());
  QSKResult_22_9 result;
  EXPECT_TRUE(request(result).isNull());
  EXPECT_EQ(result.code(), QSK::Kernel::kServiceNotFound);
}

// The second factory is valid in itself and fails only because the name is taken. The first must
// stay published and serve the request, so the second never creates anything.
TEST_F(FactoryTest, APublishedNameIsNotPublishedTwice) {
  publish(false);
  QSKSmartPointer<QSKIServicePublisherInterface> pub = publisher();
  auto* second = new WidgetFactory(pub, false, widgetText(), destroyed);
  const QSKResult_22_9 verdict = pub->publishFactory(second, kService, widgetText());
  EXPECT_EQ(verdict.toString(0, 1),
            "QSKKernelErrors(5): The factory of the service QSK.Test.Widget is refused: the "
            "service is published already");
  EXPECT_EQ(host.publishedServices().length(), 1u);
  QSKResult_22_9 result;
  QSKIService object = request(result);
  EXPECT_EQ(second->created, 0);
}

}  // namespace
