// read_rsm in-process on the real framework services, with fakes for the
// regular-expression factory and the logger where a test provokes a refusal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/remoting/dfw/common/trace.h"
#include "framework/remoting/dfw/config/dfwconfigreader.h"
#include "framework/remoting/dfw/config/testing/reader_fixture.h"
#include "qsk/environment.h"
#include "qsk/exception.h"
#include "qsk/message_tables.h"
#include "qsk/services/logger.h"
#include "qsk/services/regexp.h"
#include "qsk/string_utility.h"
#include "tests/support/test_support.h"

namespace QSK::Framework::Remoting {
namespace {

using QSK::Framework::Logger::QSKILoggerInterface;
using QSK::Testing::configuration;
using QSK::Testing::FakeObject;
using QSK::Testing::inFreshProcess;
using QSK::Testing::TempDir;
using QSK::Util::RegExp::QSKIRegExpFactoryInterface;
using QSK::Util::RegExp::QSKIRegExpInterface;

// The fakes are installed under this name, so it has to equal the name read_rsm asks for;
// otherwise the reader would reach the real factory and the recorded calls would stay empty.
constexpr const char* kRegExpFactoryService = "QSK.Util.RegularExpressionFactory";
constexpr const char* kLoggerService = "QSK.Framework.Logger";

// A record as "name{kernel|family|nodeClass}"; the other nine attributes are
// appended only when set, so that a stray value shows.
std::string describe(const RSMService& record) {
  const ServiceAttributes& a = record.attributes;
  // The separators stay when an attribute is empty: a service in group local gives
  // "svcA{local||}", and one placed outside any RSM group gives "svcZ{||}".
  std::string text = record.serviceName + "{" + a.kernel + "|" + a.family + "|" + a.nodeClass + "}";
  for (const std::string* other : {&a.arch, &a.osType, &a.numCPUs, &a.memSize, &a.memAvail, &a.load,
                                   &a.appKey, &a.callerPid, &a.serviceTable}) {
    if (!other->empty()) text += "!" + *other;
  }
  return text;
}

// Keeps the order of the records, so comparing the result with a list checks the order of the
// appended services as well as their content.
std::vector<std::string> describe(const QSKSequence<RSMService>& records) {
  std::vector<std::string> texts;
  for (const RSMService& record : records) texts.push_back(describe(record));
  return texts;
}

// The parameters in the order in which the result was built: for kRsmErrors the number of errors
// comes first, then the file, as in {"2", "FILE"}.
std::vector<std::string> params(const QSKResult_22_9& result) {
  std::vector<std::string> texts;
  for (int i = 0; i < result.paramCount(); ++i) texts.push_back(result.param(i));
  return texts;
}

using QSK::StringUtility::utf8;

class RsmReaderTest : public QSK::Testing::ReaderFixture {
 protected:
  // Reads `path` with `reader`; `path` is left as read_rsm left the name.
  QSKResult_22_9 read(ReaderHandle& reader, std::string& path, QSKSequence<RSMService>& records) {
    // read_rsm takes the name by non-const reference and may replace it, so it needs a variable of
    // its own that is converted back afterwards. If read_rsm throws, `path` keeps its old value.
    icu::UnicodeString name = icu::UnicodeString::fromUTF8(path);
    QSKResult_22_9 result = reader->read_rsm(name, records);
    path = utf8(name);
    return result;
  }

  // True when the configuration manager still holds a loaded "RSM".
  bool rsmConfigurationRegistered() {
    // Asks the real manager, independently of the reader under test, so a configuration that the
    // reader left behind is still found.
    auto manager = narrow<QSKIConfigurationManagerInterface>(
        realService("QSK.Framework.ConfigurationManager"));
    QSKSmartPointer<QSKIConfigurationInterface> configuration;
    manager->getConfiguration(icu::UnicodeString("RSM"), configuration);
    QSKSequence<icu::UnicodeString> names;
    // The entry names decide the answer, not the handle: a configuration without entries counts as
    // not loaded.
    configuration->getNames(icu::UnicodeString(), names);
    // The query itself goes through getConfiguration, so its configuration is dropped again and
    // cannot influence the next case or read.
    manager->dropConfiguration(icu::UnicodeString("RSM"));
    return !names.empty();
  }

  TempDir dir;
};

TEST_F(RsmReaderTest, RecordsAndResultOfAFile) {
  static const struct {
    const char* name;
    std::string body;
    std::int32_t status;
    std::vector<std::string> params;  // "FILE" stands for the path read
    std::vector<std::string> records;
  } cases[] = {
      {"services in byte order of their names",
       "<RSM><local><services>svcB</services><services>svcA</services>"
       "<services>Svc</services></local></RSM>\n",
       0,
       {},
       {"Svc{local||}", "svcA{local||}", "svcB{local||}"}},
      {"one record per name, placed by the entry read last",
       "<RSM><local><services>svcA</services></local>"
       "<remote><services>svcA</services></remote></RSM>\n",
       0,
       {},
       {"svcA{remote||}"}},
      {"families and node classes",
       "<RSM><remote><families><core><node_class_name> big </node_class_name>"
       "<services>svcC</services></core>"
       "<late><services>svcL</services><node_class_name>big</node_class_name></late>"
       "</families><node_classes><huge><services>svcH</services></huge></node_classes>"
       "</remote></RSM>\n",
       0,
       {},
       {"svcC{remote|core|big}", "svcH{remote||huge}", "svcL{remote|late|}"}},
      {"values are trimmed and taken as text whatever their type",
       "<RSM><local><services>\n  svcA \t</services>"
       "</local><remote><services type=\"int\"> 42 </services></remote></RSM>\n",
       0,
       {},
       {"42{remote||}", "svcA{local||}"}},
      {"an empty list adds nothing",
       "<RSM><local><services>svcA</services></local>"
       "<remote><services list=\"true\"/></remote></RSM>\n",
       0,
       {},
       {"svcA{local||}"}},
      {"name patterns that the factory accepts",
       "<RSM><client><services>svc*</services><services>svc?</services></client></RSM>\n",
       0,
       {},
       {"svc*{client||}", "svc?{client||}"}},
      {"no group RSM",
       "<apps><services>svcZ</services></apps>\n",
       kNoRsmGroup,
       {"FILE"},
       {"svcZ{||}"}},
      {"structural errors",
       "<RSM><fast><services>svcA</services></fast>"
       "<local><local><services>svcB</services></local></local></RSM>\n",
       kRsmErrors,
       {"2", "FILE"},
       {"svcA{fast||}", "svcB{||}"}},
  };
  for (const auto& c : cases) {
    std::string path = dir.write(std::string(c.name) + "/RSM.xml", configuration(c.body));
    const std::string written = path;
    ReaderHandle reader = makeReader();
    QSKSequence<RSMService> records;
    const QSKResult_22_9 result = read(reader, path, records);
    EXPECT_EQ(path, written) << c.name;
    EXPECT_EQ(result.status(), c.status) << c.name << ": " << result.toString(0, 1);
    std::vector<std::string> expected = c.params;
    for (std::string& text : expected) {
      if (text == "FILE") text = written;
    }
    EXPECT_EQ(params(result), expected) << c.name;
    EXPECT_EQ(describe(records), c.records) << c.name;
  }
}

// A caller keeps the records as long as it likes: their texts take no more
// room than they need (names of 16 to 30 bytes used to take 30).
TEST_F(RsmReaderTest, RecordTextsTakeNoMoreRoomThanTheyNeed) {
  std::string path = dir.write(
      "RSM.xml", configuration("<RSM><remote><families><family_of_long_name>"
                               "<node_class_name>node_class_of_long_name</node_class_name>"
                               "<services>service_0123456789</services>"
                               "<services>service_of_twenty_nine_bytes</services>"
                               "</family_of_long_name></families></remote></RSM>\n"));
  ReaderHandle reader = makeReader();
  QSKSequence<RSMService> records;
  const QSKResult_22_9 result = read(reader, path, records);
  ASSERT_TRUE(result.ok()) << result.toString(0, 1);
  ASSERT_EQ(
      describe(records),
      (std::vector<std::string>{
          "service_0123456789{remote|family_of_long_name|node_class_of_long_name}",
          "service_of_twenty_nine_bytes{remote|family_of_long_name|node_class_of_long_name}"}));
  const std::size_t inline_capacity = std::string().capacity();
  for (const RSMService& record : records) {
    for (const std::string* text : {&record.serviceName, &record.attributes.kernel,
                                    &record.attributes.family, &record.attributes.nodeClass}) {
      EXPECT_EQ(text->capacity(), std::max(text->size(), inline_capacity)) << *text;
    }
  }
}

TEST_F(RsmReaderTest, KeepsTheTreeOfTheLastReadWithoutUnlistedGroups) {
  std::string path =
      dir.write("RSM.xml", configuration("<RSM><local><services>svcA</services></local>"
                                         "<remote><services list=\"true\"/></remote>"
                                         "</RSM>\n"));
  ReaderHandle reader = makeReader();
  QSKSequence<RSMService> records;
  ASSERT_TRUE(read(reader, path, records).ok());
  const auto& tree = DfwConfigReaderTestAccess::rsm_tree(object(reader));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->root().name, "_root_");
  EXPECT_EQ(tree->root().parent, nullptr);
  const RSMGroup* rsm = find_child_group(tree->root(), "RSM");
  ASSERT_NE(rsm, nullptr);
  EXPECT_EQ(rsm->full_name, "");
  EXPECT_NE(find_child_group(*rsm, "local"), nullptr);
  EXPECT_EQ(find_child_group(*rsm, "remote"), nullptr) << "an empty list makes no group";
}

TEST_F(RsmReaderTest, LaterReadsAppendAndKeepEarlierServices) {
  std::string first =
      dir.write("first/RSM.xml", configuration("<RSM><local><services>svcA</services>"
                                               "<services>svcB</services></local></RSM>\n"));
  std::string second =
      dir.write("second/RSM.xml", configuration("<RSM><remote><services>svcA</services>"
                                                "<services>svcC</services></remote></RSM>\n"));
  ReaderHandle reader = makeReader();
  QSKSequence<RSMService> records;
  records.append(RSMService{"earlier", {}});
  ASSERT_TRUE(read(reader, first, records).ok());
  ASSERT_TRUE(read(reader, second, records).ok());

  EXPECT_EQ(describe(records),
            (std::vector<std::string>{"earlier{||}", "svcA{local||}", "svcB{local||}",
                                      "svcA{remote||}", "svcB{local||}", "svcC{remote||}"}));
  const auto& tree = DfwConfigReaderTestAccess::rsm_tree(object(reader));
  EXPECT_EQ(find_child_group(*find_child_group(tree->root(), "RSM"), "local"), nullptr)
      << "the second read builds a tree of its own";
}

TEST_F(RsmReaderTest, ReadingOneFileAgainAndAgainKeepsTheServiceNamesBounded) {
  // Every service named twice, so that each read also supersedes names of
  // its own.
  std::string body = "<RSM><local>";
  for (int i = 0; i < 300; ++i) body += "<services>svc" + std::to_string(i) + "</services>";
  body += "</local><remote>";
  for (int i = 0; i < 300; ++i) body += "<services>svc" + std::to_string(i) + "</services>";
  body += "</remote></RSM>\n";
  const std::string file = dir.write("RSM.xml", configuration(body));
  ReaderHandle reader = makeReader();
  const RSMServiceTable& table = DfwConfigReaderTestAccess::rsm_service_table(object(reader));
  std::vector<std::string> first_records;
  std::size_t store_after_second = 0;
  for (int round = 0; round < 12; ++round) {
    std::string path = file;
    QSKSequence<RSMService> records;
    ASSERT_TRUE(read(reader, path, records).ok()) << "read " << round;
    if (round == 0) first_records = describe(records);
    EXPECT_EQ(describe(records), first_records) << "read " << round;
    if (round == 1) store_after_second = table.name_store_size();
    if (round > 1) {
      EXPECT_LE(table.name_store_size(), store_after_second) << "read " << round;
    }
  }
  ASSERT_EQ(first_records.size(), 300u);
  EXPECT_EQ(first_records.front(), "svc0{remote||}");
}

TEST_F(RsmReaderTest, ReleasesTheConfigurationOnEveryReturn) {
  const std::string good = dir.write("good.xml", configuration("<RSM><local><services>a</services>"
                                                               "</local></RSM>\n"));
  const std::string noRsm = dir.write("norsm.xml", configuration("<apps><services>a</services>"
                                                                 "</apps>\n"));
  const std::string bad = dir.write("bad.xml", configuration("<RSM><x><services>a</services>"
                                                             "</x></RSM>\n"));
  const std::string broken = dir.write("broken.xml", configuration("<RSM><local>"));
  const struct {
    const char* name;
    std::string path;
    std::int32_t status;  // -1: any failure
    std::size_t records;
  } cases[] = {
      {"success", good, 0, 1},
      {"no group RSM", noRsm, kNoRsmGroup, 1},
      {"structural errors", bad, kRsmErrors, 1},
      {"no such file", dir.file("missing.xml"), kFileNotFound, 0},
      {"not loadable", broken, -1, 0},
      {"no file specified", "", 0, 0},
  };
  for (const auto& c : cases) {
    ReaderHandle reader = makeReader();
    QSKSequence<RSMService> records;
    std::string path = c.path;
    const QSKResult_22_9 result = read(reader, path, records);
    if (c.status >= 0) {
      EXPECT_EQ(result.status(), c.status) << c.name << ": " << result.toString(0, 1);
    } else {
      EXPECT_FALSE(result.ok()) << c.name;
    }
    EXPECT_EQ(records.length(), c.records) << c.name;
    DfwConfigReader& raw = object(reader);
    EXPECT_FALSE(DfwConfigReaderTestAccess::holds_config_manager(raw)) << c.name;
    EXPECT_EQ(DfwConfigReaderTestAccess::config_name(raw), "") << c.name;
    EXPECT_FALSE(rsmConfigurationRegistered()) << c.name;
  }
}

TEST_F(RsmReaderTest, FileNamedByTheEnvironment) {
  const std::string path =
      dir.write("RSM.xml", configuration("<RSM><local><services>svcE</services></local></RSM>\n"));
  setQSKEnvValue_22_9("RemotingSMConfigFile", path);
  ReaderHandle reader = makeReader();
  QSKSequence<RSMService> records;
  std::string name;
  ASSERT_TRUE(read(reader, name, records).ok());
  EXPECT_EQ(name, path);
  EXPECT_EQ(describe(records), std::vector<std::string>{"svcE{local||}"});
}

// ---- the regular-expression service

// Accepts every name except those starting with "bad", which it refuses with
// a result naming the text.
class FakeMatcher : public FakeObject<QSKIRegExpInterface> {
 public:
  // Static, so that a test can build the expected message from the same result that the matcher
  // returns, without repeating its text.
  static QSKResult_22_9 refusal(const std::string& text) {
    QSKResult_22_9 result(4711, QSK::Messages::kNoTable, 4711);
    result.addParam(text);
    return result;
  }
  QSKResult_22_9 match(const icu::UnicodeString& text) override {
    const std::string name = utf8(text);
    // Recorded before the decision, so refused names appear in the list as well.
    asked.push_back(name);
    // With start position 0, rfind finds the text only at the very beginning: "bad*" gives 0 and
    // is refused, "good?" gives npos and is accepted.
    return name.rfind("bad", 0) == 0 ? refusal(name) : QSKResult_22_9();
  }
  std::vector<std::string> asked;
};

// Hands out `matcher` (none when null) and records what it was asked for.
class FakeFactory : public FakeObject<QSKIRegExpFactoryInterface> {
 public:
  // The matcher is not owned; it must outlive the factory and the handles given out. Null selects
  // the failing behaviour.
  explicit FakeFactory(FakeMatcher* matcher) : matcher_(matcher) {}
  QSKResult_22_9 createRegExp(const icu::UnicodeString& pattern, bool wildcard, bool caseSensitive,
                              QSKSmartPointer<QSKIRegExpInterface>& matcher) override {
    std::ostringstream call;
    // The flags print as 1 or 0, so the reader's request for a case-sensitive wildcard pattern "*"
    // is recorded as "*,1,1".
    call << utf8(pattern) << "," << wildcard << "," << caseSensitive;
    calls.push_back(call.str());
    // `matcher` is left untouched. The reader does not look at this result; it recognizes the
    // failure by its pointer still being empty.
    if (matcher_ == nullptr) return FakeMatcher::refusal("no matcher");
    matcher = QSKSmartPointer<QSKIRegExpInterface>::wrap(matcher_);
    return {};
  }
  std::vector<std::string> calls;

 private:
  FakeMatcher* matcher_;
};

class FakeLogger : public FakeObject<QSKILoggerInterface> {
 public:
  QSKResult_22_9 log(const std::string& message, std::int32_t level) override {
    // The level is put in front, so one string comparison checks both; rejections are logged at
    // level 3 and start with "3:".
    messages.push_back(std::to_string(level) + ":" + message);
    return {};
  }
  std::vector<std::string> messages;
};

// The file of the rejection tests: two patterns the fake matcher decides on
// and two plain names it is never asked about.
const char* kPatternBody =
    "<RSM><local><services>bad*</services><services>good?</services>"
    "<services>bad</services><services>plain</services></local></RSM>\n";

// Gathers mismatches as text: the rejection tests check inside a child
// process, where only the exit status and standard error reach the test.
// (The logger, once obtained, is kept for the rest of the process, so each
// test of where a rejection goes runs in a fresh process of its own.)
class Problems {
 public:
  // Both values must have the same type T, so callers write out std::string() or the vector type
  // for the expected value. A mismatch is noted and the checks go on, so one run shows all of
  // them.
  template <typename T>
  void expectEq(const char* what, const T& actual, const T& expected) {
    if (actual == expected) return;
    out_ << what << ": got [" << ::testing::PrintToString(actual) << "], expected ["
         << ::testing::PrintToString(expected) << "]\n";
  }
  // Empty when all comparisons matched, which is how the child process reports success.
  std::string text() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

// Repeats the rule of report_rejection for the process element. It has to run in the child,
// because the message carries the id of the process that did the read.
std::string pidElement() {
  // The format mask is valid only once the categories have been evaluated, so this call must come
  // first although its value is not used.
  get_trace_categories();
  return (get_trace_format() & trace_format::Np) != 0
             ? std::string()
             : "pid[" + std::to_string(get_process_id()) + "]";
}

TEST_F(RsmReaderTest, RefusedPatternIsReportedToTheLogger) {
  inFreshProcess([this] {
    Problems problems;
    // The child ends without destroying anything, so the fakes outlive the
    // logger reference that the component keeps.
    FakeMatcher matcher;
    FakeFactory factory(&matcher);
    FakeLogger logger;
    serve(kRegExpFactoryService, factory);
    serve(kLoggerService, logger);
    std::string path = dir.write("RSM.xml", configuration(kPatternBody));
    ReaderHandle reader = makeReader();
    QSKSequence<RSMService> records;
    records.append(RSMService{"earlier", {}});

    ::testing::internal::CaptureStdout();
    const QSKResult_22_9 result = read(reader, path, records);
    const std::string out = ::testing::internal::GetCapturedStdout();

    problems.expectEq("status", result.status(), 0);
    problems.expectEq("records", describe(records),
                      std::vector<std::string>{"earlier{||}", "bad{local||}", "good?{local||}",
                                               "plain{local||}"});
    problems.expectEq("factory calls", factory.calls, std::vector<std::string>{"*,1,1"});
    problems.expectEq("matcher asked", matcher.asked, std::vector<std::string>{"bad*", "good?"});
    problems.expectEq("logged", logger.messages,
                      std::vector<std::string>{"3:" + pidElement() + " " +
                                               FakeMatcher::refusal("bad*").toString(0, 1)});
    problems.expectEq("standard output", out, std::string());
    problems.expectEq("factory references", factory.references(), 0);
    problems.expectEq("matcher references", matcher.references(), 0);
    return problems.text();
  });
}

TEST_F(RsmReaderTest, WithoutLoggerTheRejectionGoesToStandardOutput) {
  static const struct {
    const char* name;
    bool withMatcher;
    std::vector<std::string> records;
    std::vector<std::string> rejections;
  } cases[] = {
      {"refused by the matcher",
       true,
       {"bad{local||}", "good?{local||}", "plain{local||}"},
       {FakeMatcher::refusal("bad*").toString(0, 1)}},
      {"no matcher",
       false,
       {"bad{local||}", "plain{local||}"},
       {"pattern bad* rejected: no regular-expression matcher",
        "pattern good? rejected: no regular-expression matcher"}},
  };
  for (const auto& c : cases) {
    inFreshProcess([this, &c] {
      Problems problems;
      FakeMatcher matcher;
      FakeFactory factory(c.withMatcher ? &matcher : nullptr);
      serve(kRegExpFactoryService, factory);
      host().unregisterService(kLoggerService);
      std::string path = dir.write("RSM.xml", configuration(kPatternBody));
      ReaderHandle reader = makeReader();
      QSKSequence<RSMService> records;

      ::testing::internal::CaptureStdout();
      const QSKResult_22_9 result = read(reader, path, records);
      const std::string out = ::testing::internal::GetCapturedStdout();

      std::string expected;
      for (const std::string& rejection : c.rejections) {
        expected += pidElement() + " " + rejection + "\n";
      }
      problems.expectEq(c.name, result.status(), 0);
      problems.expectEq(c.name, describe(records), c.records);
      problems.expectEq(c.name, out, expected);
      problems.expectEq(c.name, factory.references(), 0);
      problems.expectEq(c.name, matcher.references(), 0);
      return problems.text();
    });
  }
}

TEST_F(RsmReaderTest, UnusableFactoryServiceFailsTheRead) {
  FakeLogger notAFactory;
  static const struct {
    const char* name;
    bool refuse;
  } cases[] = {{"refused", true}, {"without the factory interface", false}};
  for (const auto& c : cases) {
    if (c.refuse) {
      interpose(kRegExpFactoryService, -1);
    } else {
      serve(kRegExpFactoryService, notAFactory);
    }
    std::string path = dir.write("RSM.xml", configuration(kPatternBody));
    ReaderHandle reader = makeReader();
    QSKSequence<RSMService> records;
    try {
      read(reader, path, records);
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const QSKSystemException_22& e) {
      EXPECT_EQ(e.code(), 2010000001) << c.name;
      EXPECT_EQ(e.message(),
                "Cast from interface QSK.QSKIService to QSK.Util.RegExp.QSKIRegExpFactory failed. "
                "Object does not implement the desired interface.")
          << c.name;
    }
    EXPECT_EQ(records.length(), 0u) << c.name;
  }
  EXPECT_EQ(notAFactory.references(), 0);
}

}  // namespace
}  // namespace QSK::Framework::Remoting
