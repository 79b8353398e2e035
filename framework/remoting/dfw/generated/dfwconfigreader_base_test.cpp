/*
 * Exercises the generated base of the configuration reader on a reader built without a factory:
 * the interface views it hands out, the attributes it adds to service requests, the type codes it
 * lists, and its version and name texts. Each test gets a fresh reader from the fixture and
 * reaches it through casts to one of its interfaces. The interface tests expect a reference count
 * of exactly one, so nothing in them may keep another reference.
 */
#include "framework/remoting/dfw/generated/dfwconfigreader_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/remoting/dfw/config/dfwconfigreader.h"
#include "framework/remoting/dfw/generated/component_info.h"
#include "qsk/type_code.h"
#include "tests/support/fake_object.h"

namespace QSK::Framework::Remoting::generated {
namespace {

using QSK::Framework::QSKIServiceInfoInterface;
using QSK::Framework::Scripting::QSKITypeProviderInterface;

// Records the attributes of every request it is asked to serve, and serves
// none.
class RecordingProvider : public QSK::Testing::FakeObject<QSKIServiceProviderInterface> {
 public:
  // Returning an empty service is enough, because the tests look at the recorded requests and not
  // at what the reader gets back.
  QSKIService getServiceInstance(const std::string& name, const std::string& attributes,
                                 QSKResult_22_9& result) override {
    // Joining both parts with "|" lets one comparison cover name and attributes; empty attributes
    // leave a bare trailing "|".
    requests.push_back(name + "|" + attributes);
    result = QSKResult_22_9(1, 0xFFFFFFFFu, 1);
    return {};
  }

  std::vector<std::string> requests;
};

// A reader outside any factory, held by the fixture's one reference.
class DfwConfigReaderBaseTest : public ::testing::Test {
 protected:
  // Outlives the reader, which holds a reference on it once added.
  RecordingProvider provider_;
  DfwConfigReaderBaseTest() : reader_(new DfwConfigReader(nullptr)) {}
  // The destructor body runs before members are destroyed, so the reader goes while provider_
  // still exists.
  ~DfwConfigReaderBaseTest() override {
    qskRelease(static_cast<QSKIDfwConfigReaderServiceAccess*>(reader_));
  }

  QSKIDfwConfigReaderServiceAccess* primary() { return reader_; }

  // Kept as the base type so that tests can cast to each view and call the inherited getInterface
  // by qualified name.
  DfwConfigReaderBase* reader_;
};

TEST_F(DfwConfigReaderBaseTest, GetInterfaceAnswersTheFiveViewsWithoutAReference) {
  const struct {
    const char* name;
    QSKUUID id;
    // Each pointer is cast to its interface before it becomes void*, because base subobjects can
    // lie at different addresses; converting reader_ directly would lose that adjustment.
    void* view;
  } cases[] = {
      {"service access", QSKIDfwConfigReaderServiceAccess::kInterfaceId, primary()},
      {"type provider", QSKITypeProviderInterface::kInterfaceId,
       static_cast<QSKITypeProviderInterface*>(reader_)},
      {"service info", QSKIServiceInfoInterface::kInterfaceId,
       static_cast<QSKIServiceInfoInterface*>(reader_)},
      {"reader", QSKIDfwConfigReaderInterface::kInterfaceId,
       static_cast<QSKIDfwConfigReaderInterface*>(reader_)},
      {"findings", QSKIDfwConfigFindingsInterface::kInterfaceId,
       static_cast<QSKIDfwConfigFindingsInterface*>(reader_)},
  };
  for (const auto& c : cases) {
    void* out = nullptr;
    EXPECT_EQ(primary()->getInterface(c.id, &out), 0) << c.name;
    EXPECT_EQ(out, c.view) << c.name;
    // Still the fixture's single reference: a caller that wants to keep the view must add its own.
    EXPECT_EQ(primary()->compareReferenceCount(1), 0) << c.name;
    // Asked through another view, the answer is the same view.
    void* again = nullptr;
    EXPECT_EQ(static_cast<QSKIServiceInfoInterface*>(reader_)->getInterface(c.id, &again), 0)
        << c.name;
    EXPECT_EQ(again, c.view) << c.name;
  }
}

TEST_F(DfwConfigReaderBaseTest, GetInterfaceHandsOtherIdentifiersToTheServiceAccessBase) {
  const struct {
    const char* name;
    QSKUUID id;
  } cases[] = {
      {"root interface", QSKIServiceInterfaceId::kInterfaceId},
      {"weak references", QSKIWeakReferenceSupportInterface::kInterfaceId},
      {"unknown", {{0xDE, 0xAD, 0xBE, 0xEF}}},
  };
  for (const auto& c : cases) {
    // Both outputs start as null, so they also compare equal when a lookup leaves its output
    // untouched.
    void* out = nullptr;
    void* expected = nullptr;
    const std::int32_t status = primary()->getInterface(c.id, &out);
    // The qualified call bypasses the virtual override and gives the base's own answer to compare
    // with.
    EXPECT_EQ(status, reader_->QSKServiceAccess_22_9::getInterface(c.id, &expected)) << c.name;
    EXPECT_EQ(out, expected) << c.name;
    EXPECT_EQ(primary()->compareReferenceCount(1), 0) << c.name;
  }
  void* out = nullptr;
  // Agreement with the base would hold even if both accepted the unknown identifier, so its
  // refusal is checked separately.
  EXPECT_NE(primary()->getInterface({{0xDE, 0xAD, 0xBE, 0xEF}}, &out), 0);
}

// Empty attributes become "#=" plus the table name, while "a=b" becomes "a=b,serviceTable=" plus
// the table name. The overload that takes no attributes passes them on empty, without the table.
TEST_F(DfwConfigReaderBaseTest, RequestsWithAttributesNameTheServiceTable) {
  primary()->addNewProvider(QSKSmartPointer<QSKIServiceProviderInterface>::wrap(&provider_));
  const std::string table = "QSK_Framework_Remoting_DfwConfigReader_22_9_ServiceTable";

  QSKResult_22_9 result;
  primary()->getService("QSK.Test.A", "", result);
  primary()->getService("QSK.Test.B", "a=b", result);
  primary()->getService("QSK.Test.C", "");
  primary()->getService("QSK.Test.D", "a=b,c=d");
  primary()->getService("QSK.Test.E", result);
  // Comparing the whole vector also proves that every call reached the provider once, in call
  // order.
  EXPECT_EQ(provider_.requests, (std::vector<std::string>{
                                    "QSK.Test.A|#=" + table,
                                    "QSK.Test.B|a=b,serviceTable=" + table,
                                    "QSK.Test.C|#=" + table,
                                    "QSK.Test.D|a=b,c=d,serviceTable=" + table,
                                    "QSK.Test.E|",
                                }));
}

TEST_F(DfwConfigReaderBaseTest, GetTypeCodesGivesExactlySevenCachedTypeCodes) {
  const std::vector<std::string> names = {
      "QSK.Framework.Remoting.QSKIDfwConfigReader",
      "QSK.Framework.Scripting.QSKITypeProvider",
      "QSK.QSKIService",
      "QSK.Framework.Remoting.RSMService",
      "QSK.Framework.Remoting.SDAddrInfo",
      "QSK.Framework.Remoting.RKPathInfo",
      "QSK.Framework.Remoting.NodeClassInfo",
  };
  auto* provider = static_cast<QSKITypeProviderInterface*>(reader_);

  QSKSequence<QSKTypeCode_22_9> first;
  provider->getTypeCodes(first);
  // Stops the test here on a wrong length, since the loop below indexes by the expected names.
  ASSERT_EQ(first.length(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_FALSE(first[i].isNull()) << i;
    EXPECT_EQ(first[i].name(), names[i]) << i;
  }
  EXPECT_EQ(first[0].id(), QSKIDfwConfigReaderInterface::kInterfaceId);
  EXPECT_EQ(first[2], getTC_QSK_QSKIService_22_9());

  // Ten elements in storage shared with another sequence: that one keeps
  // them, and each new element holds exactly one more reference.
  QSKSequence<QSKTypeCode_22_9> second;
  // Ten is more than the seven expected, so elements left over from the old content would show in
  // the length.
  for (int i = 0; i < 10; ++i) second.append(first[2]);
  const QSKSequence<QSKTypeCode_22_9> sharer = second;
  std::vector<std::int32_t> before;
  // Counted after the ten copies were made, so the entry for first[2] includes those that sharer
  // keeps. Counted earlier, it would be too low and the "+ 1" below would not hold.
  for (const QSKTypeCode_22_9& code : first) before.push_back(code.referenceCount());
  provider->getTypeCodes(second);
  ASSERT_EQ(second.length(), names.size());
  EXPECT_EQ(sharer.length(), 10u);
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(second[i], first[i]) << i;
    EXPECT_EQ(second[i].referenceCount(), before[i] + 1) << i;
  }
}

TEST_F(DfwConfigReaderBaseTest, InformationGettersAnswerAsGetInfo) {
  using Getter = QSKResult_22_9 (QSKIServiceInfoInterface::*)(std::string&);
  // Pairs each getInfo key with the member function that must give the same text.
  static const struct {
    const char* key;
    Getter getter;
  } cases[] = {
      {"MajorVersion", &QSKIServiceInfoInterface::getMajorVersion},
      {"MinorVersion", &QSKIServiceInfoInterface::getMinorVersion},
      {"BuildNumber", &QSKIServiceInfoInterface::getBuildNumber},
      {"KernelMajorVersion", &QSKIServiceInfoInterface::getKernelMajorVersion},
      {"KernelMinorVersion", &QSKIServiceInfoInterface::getKernelMinorVersion},
      {"BuildDate", &QSKIServiceInfoInterface::getBuildDate},
      {"BuildTime", &QSKIServiceInfoInterface::getBuildTime},
      {"Platform", &QSKIServiceInfoInterface::getPlatform},
      {"Name", &QSKIServiceInfoInterface::getName},
  };
  auto* info = static_cast<QSKIServiceInfoInterface*>(reader_);
  for (const auto& c : cases) {
    // The preset text shows that a call really overwrites its output; an untouched "previous"
    // would differ from component_info.
    std::string fromGetter = "previous";
    std::string fromInfo = "previous";
    EXPECT_TRUE((info->*c.getter)(fromGetter).ok()) << c.key;
    EXPECT_TRUE(info->getInfo(c.key, fromInfo).ok()) << c.key;
    EXPECT_EQ(fromGetter, fromInfo) << c.key;
    EXPECT_EQ(fromGetter, component_info(c.key)) << c.key;
    // The equalities above would also pass if all the texts were empty.
    EXPECT_FALSE(fromGetter.empty()) << c.key;
  }
  std::string unknown = "previous";
  // An unknown key is no error: the call succeeds and replaces the old text with an empty one.
  EXPECT_TRUE(info->getInfo("Version", unknown).ok());
  EXPECT_EQ(unknown, "");
}

TEST_F(DfwConfigReaderBaseTest, NamesItsImplementation) {
  EXPECT_EQ(static_cast<QSKIDfwConfigReaderInterface*>(reader_)->getImplementationName(),
            "QSK.Framework.Remoting.DfwConfigReader:DfwConfigReader");
  // The name must not depend on the view through which it is asked.
  EXPECT_EQ(static_cast<QSKServiceAccess_22_9*>(reader_)->getImplementationName(),
            static_cast<QSKITypeProviderInterface*>(reader_)->getImplementationName());
}

}  // namespace
}  // namespace QSK::Framework::Remoting::generated
