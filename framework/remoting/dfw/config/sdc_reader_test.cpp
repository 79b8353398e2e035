// read_sdc in-process on the real framework services; its trace lines and
// dump are tested end to end (tests/tool/sdc_test.cpp).

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/config/testing/reader_fixture.h"
#include "qsk/environment.h"
#include "qsk/exception.h"
#include "qsk/services/configuration.h"
#include "qsk/services/system_utils.h"
#include "tests/support/test_support.h"

namespace QSK::Framework::Remoting {

// Runs read_sdc on configuration files that each test writes to a temporary directory, then checks
// the records, the file name handed back and what the reader still holds. The fixture supplies the
// files, the reader and a way to replace one chosen request for SystemUtils. The tests of good
// files leave that service alone; the last two replace its second request, which stops the read
// after the load and before the first record. PrintTo stands outside the unnamed namespace so that
// GoogleTest can find it and show both texts of a record when a comparison fails.
void PrintTo(const RKPathInfo& r, std::ostream* os) {
  *os << "{'" << r.variable << "', '" << r.value << "'}";
}

namespace {

using QSK::Testing::configuration;
using QSK::Testing::TempDir;

constexpr const char* kSystemUtils = "QSK.Util.SystemUtils";

class SdcReaderTest : public QSK::Testing::ReaderFixture {
 protected:
  std::string writeSdc(const std::string& relative, const std::string& body) const {
    return dir_.write(relative, configuration(body));
  }
  QSKResult_22_9 read(const std::string& file, QSKSequence<RKPathInfo>& records) {
    icu::UnicodeString name = icu::UnicodeString::fromUTF8(file);
    return reader_->read_sdc(name, records);
  }

  // Whether a configuration is registered under the platform name (dropping
  // it if so).
  bool platformConfigurationRegistered() {
    auto manager = narrow<QSKIConfigurationManagerInterface>(
        realService("QSK.Framework.ConfigurationManager"));
    // The result of the drop is the answer, so asking changes the state: the tests ask last, after
    // their other checks.
    return manager->dropConfiguration(icu::UnicodeString::fromUTF8(get_platform_name())).ok();
  }

  // Serves SystemUtils as before to every request but the `nth`, which gets
  // what `second` hands out.
  template <typename Second>
  void replaceRequest(int nth, Second second) {
    // Fetched before the new registration; a later lookup would get the replacement itself.
    auto real = std::make_shared<QSKIService>(realService(kSystemUtils));
    // Held by pointer so that copies of the callable share one count.
    auto count = std::make_shared<int>(0);
    host().registerService(kSystemUtils,
                           [real, count, nth, second](const std::string&, QSKResult_22_9& result) {
                             // Counts from 1: with nth 2, the first request gets the real service,
                             // the second gets what `second` returns, and the third gets the real
                             // one again.
                             if (++*count == nth) return second(result);
                             result = QSKResult_22_9();
                             QSKIService handle;
                             handle.assignInterface(real->getRaw());
                             return handle;
                           });
  }

  TempDir dir_;
  // Destroyed before the base fixture's destructor runs, which checks that no reader object is
  // left.
  ReaderHandle reader_ = makeReader();
};

std::vector<RKPathInfo> toVector(const QSKSequence<RKPathInfo>& records) {
  return std::vector<RKPathInfo>(records.begin(), records.end());
}

TEST_F(SdcReaderTest, TrimsValuesAndKeepsNames) {
  const std::string path = writeSdc("SDC.xml",
                                    "  <rk>\n"
                                    "    <root>/opt/rk</root>\n"
                                    "    <bin> \t /opt/rk/bin dir \n </bin>\n"
                                    "  </rk>\n"
                                    "  <entry name=\" spaced name \">value</entry>\n"
                                    "  <empty></empty>\n"
                                    "  <blank>   </blank>\n"
                                    "  <twice>first</twice>\n"
                                    "  <twice>second</twice>\n"
                                    "  <nothing list=\"true\"/>\n");
  // Put in before the read to show that read_sdc appends to the sequence and leaves existing
  // records alone.
  const RKPathInfo earlier{"kept", "as it was"};
  QSKSequence<RKPathInfo> records;
  records.append(earlier);

  // Kept here instead of going through read(), because the argument is in-out and the test looks
  // at it after the call.
  icu::UnicodeString name = icu::UnicodeString::fromUTF8(path);
  const QSKResult_22_9 result = reader_->read_sdc(name, records);

  EXPECT_TRUE(result.ok()) << result.toString(0, 1);
  const std::vector<RKPathInfo> expected = {
      earlier,
      {"rk.root", "/opt/rk"},
      {"rk.bin", "/opt/rk/bin dir"},
      {" spaced name ", "value"},
      {"empty", ""},
      {"blank", ""},
      {"twice", "first"},  // the single-valued lookup fails on a list, yet delivers its first
      {"nothing", ""},
  };
  EXPECT_EQ(toVector(records), expected);
  EXPECT_EQ(name, icu::UnicodeString::fromUTF8(path));
  EXPECT_FALSE(DfwConfigReaderTestAccess::holds_config_manager(object(reader_)));
  EXPECT_FALSE(platformConfigurationRegistered()) << "the release step drops the configuration";
}

// A caller keeps the records as long as it likes: their texts take no more
// room than they need (texts of 16 to 30 bytes used to take 30).
TEST_F(SdcReaderTest, RecordTextsTakeNoMoreRoomThanTheyNeed) {
  // Both values are longer than the usual inline buffer. The first is 22 bytes once its
  // surrounding spaces are trimmed, and their room must not stay behind. The second has 15
  // characters but 18 bytes in UTF-8, so room counted in characters would be too small.
  const std::string path = writeSdc("SDC.xml",
                                    "  <rk_paths>\n"
                                    "    <var0123456>  /opt/rk/0123456789/bin  </var0123456>\n"
                                    "    <v>/opt/rk/\xC3\xBC\xC3\xBC\xC3\xBC/bin</v>\n"
                                    "  </rk_paths>\n");
  QSKSequence<RKPathInfo> records;
  const QSKResult_22_9 result = read(path, records);
  ASSERT_TRUE(result.ok()) << result.toString(0, 1);
  ASSERT_EQ(toVector(records),
            (std::vector<RKPathInfo>{{"rk_paths.var0123456", "/opt/rk/0123456789/bin"},
                                     {"rk_paths.v", "/opt/rk/\xC3\xBC\xC3\xBC\xC3\xBC/bin"}}));
  // No string reports less than this, so it is the floor for short texts: with an inline capacity
  // of 15, the 10 bytes of "rk_paths.v" must report 15, while a text of 22 bytes must report
  // exactly 22.
  const std::size_t inline_capacity = std::string().capacity();
  for (const RKPathInfo& record : records) {
    for (const std::string* text : {&record.variable, &record.value}) {
      EXPECT_EQ(text->capacity(), std::max(text->size(), inline_capacity)) << *text;
    }
  }
}

TEST_F(SdcReaderTest, FindsTheFileByArgumentEnvironmentOrDefault) {
  const std::string other = writeSdc("other.xml", "<from>other</from>\n");
  const std::string resourceDir = dir_.makeDir("resources");
  const std::string inResources = writeSdc("resources/SDC.xml", "<from>default</from>\n");
  // Stays set for all three cases, so the environment and argument cases also show that they win
  // over a default file that could be found.
  appendQSKEnv_22_9("Resource", resourceDir);
  static const struct {
    const char* name;
    bool argument;
    bool environment;
    const char* value;
  } cases[] = {
      {"the default SDC.xml in a Resource directory", false, false, "default"},
      {"RemotingSDConfigFile", false, true, "other"},
      {"argument", true, false, "other"},
  };
  for (const auto& c : cases) {
    // Set anew in each round: the argument case expects the same file as the environment case
    // before it, and a leftover value would let it pass even if the argument were ignored.
    setQSKEnvValue_22_9("RemotingSDConfigFile", c.environment ? other : "");
    QSKSequence<RKPathInfo> records;
    icu::UnicodeString name = icu::UnicodeString::fromUTF8(c.argument ? other : "");

    const QSKResult_22_9 result = reader_->read_sdc(name, records);

    EXPECT_TRUE(result.ok()) << c.name << ": " << result.toString(0, 1);
    EXPECT_EQ(toVector(records), (std::vector<RKPathInfo>{{"from", c.value}})) << c.name;
    const std::string expectedFile = std::string(c.value) == "default" ? inResources : other;
    // The reader writes the path it settled on back into the argument, also when the caller named
    // no file.
    EXPECT_EQ(name, icu::UnicodeString::fromUTF8(expectedFile)) << c.name;
  }
}

TEST_F(SdcReaderTest, FailedLoadIsReturnedAndReleased) {
  const std::string broken = writeSdc("broken.xml", "<a><b>x</a>\n");
  QSKSequence<RKPathInfo> records;
  const QSKResult_22_9 result = read(broken, records);

  EXPECT_FALSE(result.ok());
  // The file exists but its tags do not match; a not-found status would mean that the read never
  // got as far as parsing it.
  EXPECT_NE(result.status(), kFileNotFound);
  EXPECT_TRUE(records.empty());
  EXPECT_FALSE(DfwConfigReaderTestAccess::holds_config_manager(object(reader_)));
  EXPECT_EQ(DfwConfigReaderTestAccess::config_name(object(reader_)), "");
  EXPECT_FALSE(platformConfigurationRegistered());
}

TEST_F(SdcReaderTest, RefusedSystemUtilsIsReturnedAndLeavesTheConfigurationRegistered) {
  const std::string path = writeSdc("SDC.xml", "<v>1</v>\n");
  // The first request is the common road's, which locates the file.
  replaceRequest(2, [](QSKResult_22_9& result) {
    result = QSK::Testing::refusal(kSystemUtils);
    return QSKIService();
  });
  QSKSequence<RKPathInfo> records;
  const QSKResult_22_9 result = read(path, records);

  EXPECT_EQ(result.status(), QSK::Testing::kRefusedStatus);
  // Asserted, not just expected, since the next line reads the first parameter.
  ASSERT_EQ(result.paramCount(), 1);
  EXPECT_EQ(result.param(0), kSystemUtils);
  EXPECT_TRUE(records.empty());
  // Unlike a failed load, this way out calls keep_registered(), so both the manager and the
  // configuration remain.
  EXPECT_TRUE(DfwConfigReaderTestAccess::holds_config_manager(object(reader_)));
  EXPECT_TRUE(platformConfigurationRegistered());
}

// SystemUtils answering the file utilities but not the path utilities.
class FileUtilsOnly
    : public QSK::Testing::FakeObject<QSK::Util::SystemUtils::QSKIFileUtilsInterface> {
 public:
  QSKResult_22_9 fileExists(const icu::UnicodeString&, bool& exists) override {
    exists = false;
    return QSKResult_22_9();
  }
};

TEST_F(SdcReaderTest, SystemUtilsWithoutPathUtilitiesRaises) {
  const std::string path = writeSdc("SDC.xml", "<v>1</v>\n");
  FileUtilsOnly fake;
  // The callable holds a reference to a local object. Only the second request touches it, and that
  // one falls within the read below.
  replaceRequest(2, [&fake](QSKResult_22_9& result) {
    result = QSKResult_22_9();
    QSKIService handle;
    handle.assignInterface(fake.primary());
    return handle;
  });
  QSKSequence<RKPathInfo> records;
  // The request itself succeeds, so there is no failed result to return: narrow() raises because
  // the object lacks the path interface, before the loop that fills the records.
  EXPECT_THROW(read(path, records), QSKSystemException_22);
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(fake.references(), 0) << "the handle is released on the way out";
}

}  // namespace
}  // namespace QSK::Framework::Remoting
