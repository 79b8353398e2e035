// read_dsc in-process on the real framework services, with numeric addresses
// only: host names go to the system resolver and are tested end to end in a
// private namespace (tests/tool/dsc_test.cpp), as are the trace lines.

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/config/testing/reader_fixture.h"
#include "qsk/environment.h"
#include "qsk/services/configuration.h"
#include "tests/support/test_support.h"

namespace QSK::Framework::Remoting {

// Runs read_dsc on XML files written to a temporary directory and checks the records, the result
// and the state the reader is left in. The tests write addresses as placeholders, which the
// fixture expands for the IP version of the process, so one set of expectations holds on an IPv4
// and on an IPv6 machine. Whether "DSC" is still registered with the configuration manager is part
// of what is checked, and the probe for it changes that state. The printer here makes gtest show a
// record's fields when a comparison fails.
void PrintTo(const SDAddrInfo& r, std::ostream* os) {
  *os << "{flag " << r.flag << ", hostName '" << r.hostName << "', ipVersion " << r.ipVersion
      << ", " << r.firstHost << "!" << r.firstPort << "," << r.secondHost << "!" << r.secondPort
      << "}";
}

namespace {

using QSK::Testing::configuration;
using QSK::Testing::TempDir;

class DscReaderTest : public QSK::Testing::ReaderFixture {
 protected:
  // The version has to be known before a test body expands a placeholder. A skip in SetUp keeps
  // the body from running, so the helpers below only have to tell IPv4 from IPv6.
  void SetUp() override {
    version_ = get_ip_version();
    if (version_ == kIpVersionUnknown) {
      GTEST_SKIP() << "this machine's host name yields no IP version, so every DSC value fails";
    }
  }

  // "{L}" and "{OL}" become the loop-back address of the process's IP
  // version and of the other one, "{Vn}" and "{Fn}" the n-th documentation
  // address of the process's family and of the other family.
  std::string expand(std::string text) const {
    const bool v4 = version_ == kIpVersion4;
    const auto replace = [&text](const std::string& token, const std::string& by) {
      // The search resumes behind the inserted text, so a replacement is not scanned again. The
      // braces keep the tokens apart: "{L}" does not occur inside "{OL}", so the order of the
      // calls below does not matter.
      for (std::size_t at = text.find(token); at != std::string::npos;
           at = text.find(token, at + by.size())) {
        text.replace(at, token.size(), by);
      }
    };
    replace("{L}", v4 ? "127.0.0.1" : "::1");
    replace("{OL}", v4 ? "::1" : "127.0.0.1");
    for (int n = 1; n <= 3; ++n) {
      const std::string v4Address = "192.0.2." + std::to_string(n);
      const std::string v6Address = "2001:db8::" + std::to_string(n);
      replace("{V" + std::to_string(n) + "}", v4 ? v4Address : v6Address);
      replace("{F" + std::to_string(n) + "}", v4 ? v6Address : v4Address);
    }
    return text;
  }
  std::int32_t ipVersionField() const { return version_ == kIpVersion4 ? 4 : 6; }
  SDAddrInfo record(const std::string& first, std::int32_t firstPort, const std::string& second,
                    std::int32_t secondPort) const {
    return SDAddrInfo{false,          "",        ipVersionField(), expand(first), firstPort,
                      expand(second), secondPort};
  }

  // DSC.xml with `body` (expanded) inside the document element.
  std::string writeDsc(const std::string& body) const {
    return dir_.write("DSC.xml", configuration(expand(body)));
  }
  // Works on a local name because read_dsc may rewrite its argument; a test that looks at the
  // argument afterwards calls read_dsc itself.
  QSKResult_22_9 read(const std::string& file, QSKSequence<SDAddrInfo>& records) {
    icu::UnicodeString name = icu::UnicodeString::fromUTF8(file);
    return reader_->read_dsc(name, records);
  }

  QSKSmartPointer<QSKIConfigurationManagerInterface> manager() {
    return narrow<QSKIConfigurationManagerInterface>(
        realService("QSK.Framework.ConfigurationManager"));
  }
  // Answers by dropping: an ok status means that "DSC" was registered, and it no longer is
  // afterwards. Ask once per read, and after the other checks that depend on the registration.
  bool dscRegistered() { return manager()->dropConfiguration(icu::UnicodeString(u"DSC")).ok(); }

  std::int32_t version_ = kIpVersionUnknown;
  TempDir dir_;
  ReaderHandle reader_ = makeReader();
};

std::vector<SDAddrInfo> toVector(const QSKSequence<SDAddrInfo>& records) {
  return std::vector<SDAddrInfo>(records.begin(), records.end());
}

// Comparing the whole list checks the number of parameters too, so a surplus one fails the test.
std::vector<std::string> params(const QSKResult_22_9& result) {
  std::vector<std::string> texts;
  for (int i = 0; i < result.paramCount(); ++i) texts.push_back(result.param(i));
  return texts;
}

// The values cover outer blanks, loop-back addresses of the other family or in long form, which
// come out as the process's own loop-back address, and the same pair given twice, which yields two
// records. The empty list yields none.
TEST_F(DscReaderTest, AppendsOneRecordPerValueInOrder) {
  const std::string path = writeDsc(
      "  <servers>\n"
      "    <local>  {L}!7001,{L}!7002  </local>\n"
      "    <local>{OL}!7003,0:0:0:0:0:0:0:1!7004</local>\n"
      "  </servers>\n"
      "  <entry name=\"site two\">{V1}!8001,{V2}!8002</entry>\n"
      "  <again list=\"true\">{V1}!8001,{V2}!8002</again>\n"
      "  <none list=\"true\"/>\n");
  // Its flag and host name differ from those of the records expected from the file, so a read that
  // cleared or overwrote the caller's sequence would show.
  const SDAddrInfo earlier{true, "kept", 4, "10.0.0.1", 1, "10.0.0.2", 2};
  QSKSequence<SDAddrInfo> records;
  records.append(earlier);

  icu::UnicodeString name = icu::UnicodeString::fromUTF8(path);
  const QSKResult_22_9 result = reader_->read_dsc(name, records);

  EXPECT_TRUE(result.ok()) << result.toString(0, 1);
  const std::vector<SDAddrInfo> expected = {
      earlier,
      record("{L}", 7001, "{L}", 7002),
      record("{L}", 7003, "{L}", 7004),
      record("{V1}", 8001, "{V2}", 8002),
      record("{V1}", 8001, "{V2}", 8002),
  };
  EXPECT_EQ(toVector(records), expected);
  EXPECT_EQ(name, icu::UnicodeString::fromUTF8(path));
  EXPECT_FALSE(DfwConfigReaderTestAccess::holds_config_manager(object(reader_)));
  EXPECT_FALSE(dscRegistered()) << "the release step drops the configuration";
}

// A number outside the 32-bit range becomes 0 and is neither clamped nor wrapped: 4294967297 is
// 2^32 + 1 and would turn into 1 if cut to 32 bits. A number that fits is kept even when it is no
// valid port, such as 70000 or -7.
TEST_F(DscReaderTest, ReadsPortsAsAtoiDoesAndOutOfRangeAsZero) {
  static const struct {
    const char* name;
    const char* text;
    std::int32_t port;
  } cases[] = {
      {"plain", "7001", 7001},
      {"blanks and plus in front", " \t+42", 42},
      {"negative", "-7", -7},
      {"trailing letters", "12abc", 12},
      {"letters", "abc", 0},
      {"empty", "", 0},
      {"sign only", "-", 0},
      {"two signs", "+-5", 0},
      {"blank after the sign", "- 5", 0},
      {"leading zeros", "00012", 12},
      {"beyond 16 bits", "70000", 70000},
      {"largest", "2147483647", std::numeric_limits<std::int32_t>::max()},
      {"smallest", "-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"just above the range", "2147483648", 0},
      {"just below the range", "-2147483649", 0},
      {"far above the range", "99999999999999999999999", 0},
      {"above the range with trailing text", "4294967297x", 0},
  };
  std::string body;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Each text stands in both addresses, so the first and the second port are parsed from the
    // same input.
    body += "<p" + std::to_string(i) + ">{L}!" + cases[i].text + ",{L}!" + cases[i].text + "</p" +
            std::to_string(i) + ">\n";
  }
  QSKSequence<SDAddrInfo> records;
  const QSKResult_22_9 result = read(writeDsc(body), records);

  ASSERT_TRUE(result.ok()) << result.toString(0, 1);
  // Has to stop the test on a mismatch, because the loop below indexes the records by case number.
  ASSERT_EQ(records.length(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(records[i].firstPort, cases[i].port) << cases[i].name;
    EXPECT_EQ(records[i].secondPort, cases[i].port) << cases[i].name;
  }
}

// The number of addresses is judged before their form: "," splits into two empty addresses and
// gives 111, while an empty value gives 110. Codes 110 and 111 carry the stripped value; 112
// carries the text of the parsed record, hence the ", 0, " at its end. In the last case that text
// already shows the rewritten loop-back address, although the second host fails.
TEST_F(DscReaderTest, MalformedValueFailsWithItsCodeAndKeepsEarlierRecords) {
  static const struct {
    const char* name;
    const char* value;
    std::int32_t code;
    const char* detail;  // the second parameter; none when empty
  } cases[] = {
      {"colon instead of bang", "192.0.2.1:7001,192.0.2.1:7002", 111,
       "192.0.2.1:7001,192.0.2.1:7002"},
      {"three addresses", "{L}!1,{L}!2,{L}!3", 110, "{L}!1,{L}!2,{L}!3"},
      {"one address", "{L}!1", 110, "{L}!1"},
      {"trimmed in the parameter", "  {L}!1  ", 110, "{L}!1"},
      {"empty value", "", 110, ""},
      {"blanks only", "   ", 110, ""},
      {"comma only", ",", 111, ","},
      {"two bangs in the first address", "{L}!1!2,{L}!3", 111, "{L}!1!2,{L}!3"},
      {"no bang in the second address", "{L}!1,{L}", 111, "{L}!1,{L}"},
      {"other family", "{F1}!7001,{F2}!7002", 112, "{F1}!7001,{F2}!7002, 0, "},
      {"mixed families", "{V1}!7001,{F1}!7002", 112, "{V1}!7001,{F1}!7002, 0, "},
      {"mixed families the other way", "{F1}!7001,{V1}!7002", 112, "{F1}!7001,{V1}!7002, 0, "},
      {"loop-back rewritten before the failure", "{OL}!7001,{F1}!7002", 112,
       "{L}!7001,{F1}!7002, 0, "},
  };
  // The cases share one reader, so from the second on each read starts with the configuration of
  // the previous failure still registered.
  for (const auto& c : cases) {
    // The bad value stands between two good ones: the record before it must stay, and the one
    // after it must not be read.
    const std::string path = writeDsc(std::string("<good>{V1}!1,{V2}!2</good>\n<bad>") + c.value +
                                      "</bad>\n<after>{V1}!3,{V2}!4</after>\n");
    QSKSequence<SDAddrInfo> records;
    const QSKResult_22_9 result = read(path, records);

    EXPECT_EQ(result.status(), c.code) << c.name;
    // The result builder stops at the first empty text, so an empty value leaves the path as the
    // only parameter.
    std::vector<std::string> expectedParams = {path};
    if (*c.detail != '\0') expectedParams.push_back(expand(c.detail));
    EXPECT_EQ(params(result), expectedParams) << c.name;
    EXPECT_EQ(toVector(records), std::vector<SDAddrInfo>{record("{V1}", 1, "{V2}", 2)}) << c.name;
  }
}

// A value error is the path on which read_dsc skips the release step, so the manager and the name
// "DSC" stay with the reader. The next successful read must end with both let go.
TEST_F(DscReaderTest, FailureLeavesTheConfigurationRegisteredUntilTheNextLoad) {
  QSKSequence<SDAddrInfo> records;
  ASSERT_EQ(read(writeDsc("<bad>{L}!1</bad>\n"), records).status(), kDscNotTwoAddresses);
  EXPECT_TRUE(DfwConfigReaderTestAccess::holds_config_manager(object(reader_)));
  EXPECT_EQ(DfwConfigReaderTestAccess::config_name(object(reader_)), "DSC");
  EXPECT_TRUE(dscRegistered());

  const QSKResult_22_9 again = read(writeDsc("<good>{L}!1,{L}!2</good>\n"), records);
  EXPECT_TRUE(again.ok()) << again.toString(0, 1);
  EXPECT_EQ(toVector(records), std::vector<SDAddrInfo>{record("{L}", 1, "{L}", 2)});
  EXPECT_FALSE(DfwConfigReaderTestAccess::holds_config_manager(object(reader_)));
  EXPECT_EQ(DfwConfigReaderTestAccess::config_name(object(reader_)), "");
  EXPECT_FALSE(dscRegistered());
}

// With no file named, the road's status 113 becomes success without records, since the file is
// optional; a file that is named but missing remains an error.
TEST_F(DscReaderTest, LocatesTheFileByArgumentOrEnvironmentAndHasNoDefault) {
  const std::string path = writeDsc("<s>{L}!1,{L}!2</s>\n");
  const SDAddrInfo earlier{false, "", 4, "10.0.0.1", 1, "10.0.0.2", 2};
  static const struct {
    const char* name;
    bool fileArgument;
    bool environment;
    bool missing;
    std::int32_t status;
    // Counts the record put in beforehand, so 1 means that the read added nothing.
    std::size_t records;
  } cases[] = {
      {"nothing specified", false, false, false, 0, 1},
      {"RemotingDSConfigFile", false, true, false, 0, 2},
      {"argument", true, false, false, 0, 2},
      {"missing file", true, false, true, kFileNotFound, 1},
  };
  for (const auto& c : cases) {
    const std::string file = c.missing ? dir_.file("absent.xml") : path;
    // Set in every case, so that no value is carried over from the case before; the empty value
    // stands for an entry that names no file.
    setQSKEnvValue_22_9("RemotingDSConfigFile", c.environment ? file : "");
    QSKSequence<SDAddrInfo> records;
    records.append(earlier);
    icu::UnicodeString name = icu::UnicodeString::fromUTF8(c.fileArgument ? file : "");

    const QSKResult_22_9 result = reader_->read_dsc(name, records);

    EXPECT_EQ(result.status(), c.status) << c.name;
    if (c.status == kFileNotFound) {
      EXPECT_EQ(params(result), std::vector{file}) << c.name;
    }
    EXPECT_EQ(records.length(), c.records) << c.name;
    EXPECT_EQ(records[0], earlier) << c.name;
    // Holds for the missing file too: unlike a malformed value, a failure to locate the file
    // leaves nothing held by the reader.
    EXPECT_FALSE(DfwConfigReaderTestAccess::holds_config_manager(object(reader_))) << c.name;
    EXPECT_EQ(DfwConfigReaderTestAccess::config_name(object(reader_)), "") << c.name;
  }
}

}  // namespace
}  // namespace QSK::Framework::Remoting
