// The real component module, loaded and unloaded through the kernel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/remoting/dfw/generated/dfwconfigfindings_interface.h"
#include "framework/remoting/dfw/generated/dfwconfigreader_interface.h"
#include "qsk/component_host.h"
#include "qsk/exception.h"
#include "qsk/message_tables.h"
#include "qsk/service_info.h"
#include "qsk/services/logger.h"
#include "qsk/services/regexp.h"
#include "qsk/services/standard_services.h"
#include "qsk/smart_pointer.h"
#include "tests/support/fake_object.h"
#include "tests/support/platform_facts.h"
#include "tests/support/test_support.h"

namespace {

using QSK::Framework::Remoting::kDfwConfigReaderServiceName;
using QSK::Framework::Remoting::QSKIDfwConfigFindingsInterface;
using QSK::Framework::Remoting::QSKIDfwConfigReaderInterface;
using QSK::Framework::Remoting::RSMService;

// Names under which the component registers exception creators while it is loaded; each is also
// the type code name that a created exception reports.
const char* const kUserExceptionTypes[] = {
    "QSK.Util.SystemUtils.FileNoAccessException",
    "QSK.Util.SystemUtils.IncompatiblePathsException",
    "QSK.Framework.Reflection.TypeCodeException",
};

// Counts the references on it and the messages it receives.
class CountingLogger final
    : public QSK::Testing::FakeObject<QSK::Framework::Logger::QSKILoggerInterface> {
 public:
  // Keeps the text and ignores the second argument, so messages count the same whatever is passed
  // there.
  QSKResult_22_9 log(const std::string& message, std::int32_t) override {
    messages.push_back(message);
    return {};
  }

  std::vector<std::string> messages;
};

// A regular-expression factory whose matchers refuse every name.
class RefusingRegExp final
    : public QSK::Testing::FakeObject<QSK::Util::RegExp::QSKIRegExpFactoryInterface,
                                      QSK::Util::RegExp::QSKIRegExpInterface> {
 public:
  QSKResult_22_9 createRegExp(const icu::UnicodeString&, bool, bool,
                              QSKSmartPointer<QSKIRegExpInterface>& matcher) override {
    // One object serves as both the factory and its matcher, so no matcher is allocated. The cast
    // picks the matcher base out of the two interfaces.
    matcher.assignInterface(static_cast<QSKIRegExpInterface*>(this), true);
    return {};
  }
  QSKResult_22_9 match(const icu::UnicodeString&) override {
    // A result with a nonzero code is the refusal; no message table belongs to it.
    return QSKResult_22_9(1, QSK::Messages::kNoTable, 1);
  }
};

std::string modulePath() { return QSK::Testing::buildComponent(); }

class ComponentLoadTest : public ::testing::Test {
 protected:
  // Called by the tests themselves and not by a SetUp, because some of them look at the state
  // before a load or expect the load to fail. A failed ASSERT returns from this function only, not
  // from the test that called it.
  void load() {
    const QSKResult_22_9 loaded = host_.loadComponent(modulePath());
    ASSERT_TRUE(loaded.ok()) << loaded.toString(0, 1);
  }

  // Needs load() first, since the service is published by the component. Each call asks the host
  // anew and yields a separate object; the component cannot be unloaded until these are released.
  QSKIService requestReader() {
    QSKResult_22_9 result;
    QSKIService service = host_.getService(kDfwConfigReaderServiceName, "", result);
    EXPECT_TRUE(result.ok()) << result.toString(0, 1);
    return service;
  }

  QSK::Kernel::ComponentHost host_;
};

TEST_F(ComponentLoadTest, ExportsExactlyTheThreeEntryPoints) {
  // Compares the complete list, so a symbol that becomes visible by accident fails the test just
  // as a missing entry point does.
  EXPECT_EQ(
      QSK::Testing::exportedNames(modulePath()),
      (std::vector<std::string>{"QSK_Comp_Info", "QSK_Comp_Init", "QSK_Get_ServiceVersionTable"}));
}

TEST_F(ComponentLoadTest, AnswersComponentInformationThroughTheHost) {
  load();
  // "?" asks for the list of keys. "VersionNumbers" is answered although that list does not name
  // it, and "name" shows that keys are case-sensitive and that an unknown key gives an empty
  // string.
  static const struct {
    const char* name;
    const char* key;
    const char* value;
  } cases[] = {
      {"key list", "?",
       "BuildDate,BuildTime,KernelMajorVersion,KernelMinorVersion,Platform,Name,MajorVersion,"
       "MinorVersion,BuildNumber,BuildLabel,ProductName,ProductLabel"},
      {"unlisted key", "VersionNumbers", "22,9,22,9"},
      {"name", "Name", "QSK.Framework.Remoting.DfwConfigReader"},
      {"other case", "name", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host_.componentInfo(c.key), c.value) << c.name;
  }
}

TEST_F(ComponentLoadTest, LeavesTheServiceVersionTableEmpty) {
  load();
  QSKSequence<std::string> table;
  table.append("QSK.Some.Service=22.9");
  table.append("QSK.Other.Service=1.0");
  // Taken before the call, this copy shows that clearing the table leaves other holders of the
  // same contents alone: it must keep its two entries while the table drops to none.
  const QSKSequence<std::string> sharer = table;
  host_.serviceVersionTable(table);
  EXPECT_EQ(table.length(), 0u);
  EXPECT_EQ(sharer.length(), 2u);

  // The second call starts from a table that is already empty.
  host_.serviceVersionTable(table);
  EXPECT_EQ(table.length(), 0u);
}

TEST_F(ComponentLoadTest, PublishedFactoryServesReaderObjects) {
  load();
  const QSKSequence<std::string> published = host_.publishedServices();
  ASSERT_EQ(published.length(), 1u);
  EXPECT_EQ(published[0], kDfwConfigReaderServiceName);

  QSKIService first = requestReader();
  QSKIService second = requestReader();
  const auto reader = narrow<QSKIDfwConfigReaderInterface>(first);
  ASSERT_NE(reader.get(), nullptr);
  EXPECT_EQ(reader->getImplementationName(),
            "QSK.Framework.Remoting.DfwConfigReader:DfwConfigReader");
  // Different instance IDs show that the factory makes a new object for each request instead of
  // handing out a shared one.
  EXPECT_NE(first.getRaw()->getInstanceID(), second.getRaw()->getInstanceID());
  // The findings are collected on the reader object itself.
  const auto findings = narrow<QSKIDfwConfigFindingsInterface>(first);
  ASSERT_NE(findings.get(), nullptr);
  // Equal IDs show that both interfaces lead to one object, so findings gathered by a read can be
  // asked for through the same service.
  EXPECT_EQ(findings->getInstanceID(), reader->getInstanceID());

  const auto info = narrow<QSK::Framework::QSKIServiceInfoInterface>(first);
  std::string name;
  EXPECT_TRUE(info->getName(name).ok());
  EXPECT_EQ(name, kDfwConfigReaderServiceName);
}

TEST_F(ComponentLoadTest, FactoryAnswersItsNameAndAttributes) {
  load();
  QSKIService reader = requestReader();
  // The factory is reached through an object that it made, not through the host.
  const QSKSmartPointer<QSKIServiceFactoryInterface> factory =
      narrow<QSKIServiceAccess>(reader)->getQSKIServiceFactory();
  ASSERT_NE(factory.get(), nullptr);
  EXPECT_EQ(factory->getImplementationName(),
            "QSK.Framework.Remoting.DfwConfigReader:DfwConfigReaderFactory");
  // Just the two version numbers have a value. A shortened key such as "Version", another case and
  // the empty key all give an empty string, not an error.
  static const struct {
    const char* key;
    const char* value;
  } cases[] = {
      {"MajorVersion", "22"}, {"MinorVersion", "9"}, {"Version", ""},
      {"majorversion", ""},   {"BuildNumber", ""},   {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(factory->getFactoryAttribute(c.key), c.value) << c.key;
  }
}

TEST_F(ComponentLoadTest, ExceptionCreatorsLiveFromLoadToUnload) {
  for (const char* type : kUserExceptionTypes) {
    // Creators are looked up in a registry that is not tied to a host, so this also fails if an
    // earlier test in the process left its component's creators behind.
    EXPECT_EQ(QSKException_22::findCreator(type), nullptr) << type;
  }
  load();
  for (const char* type : kUserExceptionTypes) {
    const QSKException_22::Creator creator = QSKException_22::findCreator(type);
    ASSERT_NE(creator, nullptr) << type;
    // Destroyed while the module that holds its code is still loaded.
    std::unique_ptr<QSKException_22> made(creator());
    // Checks the real type behind the base pointer, since the creator returns the general
    // exception class.
    EXPECT_NE(dynamic_cast<QSKUserException_22*>(made.get()), nullptr) << type;
    EXPECT_TRUE(made->heapOwned()) << type;
    EXPECT_EQ(made->getTypeCode().name(), type);
  }
  const QSKResult_22_9 unloaded = host_.unloadComponent();
  ASSERT_TRUE(unloaded.ok()) << unloaded.toString(0, 1);
  for (const char* type : kUserExceptionTypes) {
    // The creators are code inside the module. One that stayed registered after the unload would
    // point to memory that is no longer mapped.
    EXPECT_EQ(QSKException_22::findCreator(type), nullptr) << type;
  }
}

TEST_F(ComponentLoadTest, KeepsTheLoggerUntilUnload) {
  // Static, so that they outlive the reference the component keeps, however
  // the test ends.
  static CountingLogger logger;
  static RefusingRegExp regexp;
  QSK::Services::StandardServiceOptions options;
  // Leaves the logger's service name free for the counting logger registered below.
  options.withLogger = false;
  QSK::Services::registerStandardServices(host_, options);
  host_.registerService("QSK.Framework.Logger", [](const std::string&, QSKResult_22_9&) {
    // adopt takes over this reference without adding one. That keeps the count balanced, so it can
    // return to 0 at the unload.
    logger.addReference();
    return QSKIService::adopt(&logger);
  });
  host_.registerService("QSK.Util.RegularExpressionFactory", [](const std::string&,
                                                                QSKResult_22_9&) {
    // The reader gets its matchers from this factory, so the pattern "QSK.Report.*" in the file is
    // refused. That is what leads to one logged message and no record.
    return QSKIService::adopt(static_cast<QSK::Util::RegExp::QSKIRegExpFactoryInterface*>(&regexp));
  });
  const QSK::Testing::TempDir dir;
  icu::UnicodeString file = icu::UnicodeString::fromUTF8(
      dir.write("RSM.xml",
                "<configuration><RSM><local><services>QSK.Report.*</services></local></RSM>"
                "</configuration>\n"));
  load();
  {
    // The handles live in a block of their own: they must be gone before the references are
    // counted, and the unload would be refused while the reader exists.
    QSKIService service = requestReader();
    const auto reader = narrow<QSKIDfwConfigReaderInterface>(service);
    QSKSequence<RSMService> records;
    const QSKResult_22_9 read = reader->read_rsm(file, records);
    // A refused pattern does not fail the read; it shows up only in the log and in the missing
    // record.
    EXPECT_TRUE(read.ok()) << read.toString(0, 1);
    EXPECT_EQ(records.length(), 0u) << "the pattern is rejected";
  }
  EXPECT_EQ(logger.messages.size(), 1u);
  // With the reader gone, the one reference left is the component's own, and the unload below must
  // give it back.
  EXPECT_EQ(logger.references(), 1);

  const QSKResult_22_9 unloaded = host_.unloadComponent();
  ASSERT_TRUE(unloaded.ok()) << unloaded.toString(0, 1);
  EXPECT_EQ(logger.references(), 0);
}

TEST_F(ComponentLoadTest, RefusesToUnloadWhileAnObjectIsAlive) {
  load();
  QSKIService reader = requestReader();
  ASSERT_FALSE(reader.isNull());

  const QSKResult_22_9 refused = host_.unloadComponent();
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.code(), QSK::Kernel::kComponentBusy);
  // A refused unload must leave the component usable, so it still answers requests for
  // information.
  EXPECT_TRUE(host_.hasComponent());
  EXPECT_EQ(host_.componentInfo("MajorVersion"), "22");

  // Drops the last reference to the object, after which the same unload call succeeds.
  reader.release();
  const QSKResult_22_9 unloaded = host_.unloadComponent();
  EXPECT_TRUE(unloaded.ok()) << unloaded.toString(0, 1);
  EXPECT_FALSE(host_.hasComponent());
}

// Objects handed out by a host may outlive it (the library then stays
// loaded): their next read fails with a result naming the host's end, and
// releasing them still works, whether the object had read before or not.
TEST(ComponentLoadLifetime, ReadersThatOutliveTheirHostFailTheirReadsAndRelease) {
  const QSK::Testing::TempDir dir;
  icu::UnicodeString file = icu::UnicodeString::fromUTF8(
      dir.write("NCC.xml",
                "<configuration><node_classes><big><max_processes type=\"int\">8"
                "</max_processes></big></node_classes></configuration>\n"));
  // Declared outside the block so that both handles are still held when the host is destroyed at
  // its end.
  QSKIService used;
  QSKIService fresh;
  {
    QSK::Kernel::ComponentHost host;
    QSK::Services::registerStandardServices(host, {});
    const QSKResult_22_9 loaded = host.loadComponent(modulePath());
    ASSERT_TRUE(loaded.ok()) << loaded.toString(0, 1);
    QSKResult_22_9 requested;
    used = host.getService(kDfwConfigReaderServiceName, "", requested);
    fresh = host.getService(kDfwConfigReaderServiceName, "", requested);
    ASSERT_TRUE(requested.ok()) << requested.toString(0, 1);
    QSKSequence<QSK::Framework::Remoting::NodeClassInfo> records;
    // Only this reader reads while the host is alive. The other stays uninitialised, which is why
    // the two fail with different codes later.
    const QSKResult_22_9 read = narrow<QSKIDfwConfigReaderInterface>(used)->read_ncc(file, records);
    ASSERT_TRUE(read.ok()) << read.toString(0, 1);
  }
  const struct {
    const char* name;
    // A reference, so that the release in the loop gives up the handle itself. A copy would leave
    // the original holding the object.
    QSKIService& reader;
    std::int32_t code;  // the read's result
  } cases[] = {
      // The read's first request reaches the gone host.
      {"a reader that read before", used, QSK::Kernel::kHostGone},
      // Its initialisation cannot reach the message dispatcher.
      {"a reader that never read", fresh, 100},
  };
  for (const auto& c : cases) {
    QSKSequence<QSK::Framework::Remoting::NodeClassInfo> records;
    const QSKResult_22_9 read =
        narrow<QSKIDfwConfigReaderInterface>(c.reader)->read_ncc(file, records);
    EXPECT_EQ(read.code(), c.code) << c.name << ": " << read.toString(0, 1);
    // The failed read still delivers three records, and "big" from the file is not added to them.
    EXPECT_EQ(records.length(), 3u) << c.name << ": the built-in node classes only";
    c.reader.release();
  }
}

TEST_F(ComponentLoadTest, RefusesAPathThatIsNotAComponent) {
  const QSK::Testing::TempDir dir;
  // A file that is no library and a path that does not exist must be refused with the same code.
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"text file", dir.write("not-a-library.so", "plain text, no ELF header\n")},
      {"missing file", dir.file("absent.so")},
  };
  for (const auto& c : cases) {
    const QSKResult_22_9 refused = host_.loadComponent(c.path);
    EXPECT_FALSE(refused.ok()) << c.name;
    EXPECT_EQ(refused.code(), QSK::Kernel::kComponentNotLoadable) << c.name;
    // Fatal, because both parameters are read next: the first is the path as it was given, the
    // second a reason whose wording is left open.
    ASSERT_EQ(refused.paramCount(), 2) << c.name;
    EXPECT_EQ(refused.param(0), c.path) << c.name;
    EXPECT_FALSE(refused.param(1).empty()) << c.name;
    // A failed load must not leave the host holding a half-loaded component; the second case also
    // relies on this, as it uses the same host.
    EXPECT_FALSE(host_.hasComponent()) << c.name;
  }
}

}  // namespace
