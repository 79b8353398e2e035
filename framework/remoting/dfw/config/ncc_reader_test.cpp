/*
 * Runs read_ncc on XML files written to temporary directories and compares the whole sequence of
 * records it leaves behind. Small helpers build the XML and the expected records; the fixture
 * supplies the reader, and the file name goes in as a string that may also be empty. A successful
 * read is expected to append three built-in records first and then the file's node classes, sorted
 * by the bytes of their names. Further tests cover reads that fail, a fake configuration manager
 * whose type queries fail, and the printed form of a record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/config/dfwconfigreader.h"
#include "framework/remoting/dfw/config/testing/fake_configuration.h"
#include "framework/remoting/dfw/config/testing/reader_fixture.h"
#include "qsk/environment.h"
#include "tests/support/platform_facts.h"
#include "tests/support/test_support.h"

namespace QSK::Framework::Remoting {

// Failure messages show the whole record.
void PrintTo(const NodeClassInfo& record, std::ostream* out) {
  *out << "{" << record.nodeClass << ", " << record.maxProcesses << ", " << record.numProcesses
       << ", " << record.spareCount << ", " << record.totProcesses << ", '" << record.description
       << "'}";
}

namespace {

using Access = DfwConfigReaderTestAccess;
using QSK::Testing::FakeConfiguration;
using QSK::Testing::FakeConfigurationManager;
using QSK::Testing::ReaderFixture;
using QSK::Testing::TempDir;
using QSK::Testing::utf8;

// The text depends on the machine that runs the tests, so it is put together at run time and
// cannot be a literal in the expectations.
std::string default_description() {
  return "This is a " + get_os_type() + " machine with " + std::to_string(get_num_cpus()) +
         " cpus and " + std::to_string(get_total_memory_gb()) + " GB of memory.";
}

// A null description asks for the default text, while "" stays an empty description; the case of
// the integer description needs that difference. The three counters are 0 in each record built
// here.
NodeClassInfo node(const std::string& name, std::int32_t max_processes,
                   const char* description = nullptr) {
  return {
      name, max_processes, 0, 0, 0, description != nullptr ? description : default_description()};
}

// The order counts, because the tests compare whole sequences: the host's own record, then the
// default one, then the system one.
std::vector<NodeClassInfo> built_ins() {
  return {node(get_host_name(), 64), node("__default_nc__", 64), node("__system_nc__", 64)};
}

// Copies the sequence into a vector, so that one EXPECT_EQ compares length, order and fields
// together and prints both sides on a mismatch.
std::vector<NodeClassInfo> contents(const QSKSequence<NodeClassInfo>& records) {
  return {records.begin(), records.end()};
}

// The body sits directly under the root element, so the outermost tag in it gives the first
// component of an entry name: <node_classes><a><max_processes> becomes
// node_classes.a.max_processes.
std::string ncc_file(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>" + body +
         "</configuration>\n";
}

// The type attribute is what makes the value an integer. The same element without it leaves the
// limit at 64, as one of the cases below shows.
std::string max_processes(const std::string& value) {
  return "<max_processes type=\"int\">" + value + "</max_processes>";
}

using NccReaderTest = ReaderFixture;

// The node class is the second component of an entry name and the attribute is the last, so
// node_classes.big.deep.max_processes sets the limit of "big", and <stray>, with one component,
// names no node class. Limits are cut to 32 bits: 4294967297 is 2^32 + 1 and becomes 1.
// Descriptions lose the white space around them, but node class names keep theirs.
TEST_F(NccReaderTest, AppendsTheFilesNodeClassesBehindTheBuiltInOnes) {
  static const struct {
    const char* name;
    std::string body;
    std::vector<NodeClassInfo> records;  // behind the built-in ones
  } cases[] = {
      {"a limit only",
       "<node_classes><bignode>" + max_processes("8") + "</bignode></node_classes>",
       {node("bignode", 8)}},
      {"limit and description in one record",
       "<node_classes><bignode>" + max_processes("8") +
           "<description>  Big iron\t</description></bignode></node_classes>",
       {node("bignode", 8, "Big iron")}},
      {"byte order of names",
       "<node_classes><zeta><x/></zeta><alpha><x/></alpha><Alpha><x/></Alpha><ab><x/></ab>"
       "<a><x/></a></node_classes>",
       {node("Alpha", 64), node("a", 64), node("ab", 64), node("alpha", 64), node("zeta", 64)}},
      {"the system node class is ignored",
       "<node_classes><__system_nc__>" + max_processes("1") +
           "<description>mine</description></__system_nc__></node_classes>",
       {}},
      {"the default node class gets a record of its own",
       "<node_classes><__default_nc__>" + max_processes("5") + "</__default_nc__></node_classes>",
       {node("__default_nc__", 5)}},
      {"an integer description is empty",
       "<node_classes><n><description type=\"int\">5</description></n></node_classes>",
       {node("n", 64, "")}},
      {"the low 32 bits of the limit",
       "<node_classes><big>" + max_processes("4294967297") + "</big><neg>" + max_processes("-3") +
           "</neg></node_classes>",
       {node("big", 1), node("neg", -3)}},
      {"another attribute makes a default record",
       "<node_classes><edge><comment>hi</comment></edge></node_classes>",
       {node("edge", 64)}},
      {"no entries", "", {}},
      {"the first component is not examined; later entries win",
       "<node_classes><a>" + max_processes("2") + "</a></node_classes><other><a>" +
           max_processes("3") + "</a></other>",
       {node("a", 3)}},
      {"middle components are not examined",
       "<node_classes><big><deep>" + max_processes("7") + "</deep></big></node_classes>",
       {node("big", 7)}},
      {"a limit that is not an integer keeps the default",
       "<node_classes><a><max_processes>8</max_processes></a></node_classes>",
       {node("a", 64)}},
      {"an entry without a node class is skipped",
       "<stray>1</stray><node_classes><a>" + max_processes("2") + "</a></node_classes>",
       {node("a", 2)}},
      {"a node class named by attribute",
       "<node_classes><entry name=\" big node \">" + max_processes("4") + "</entry></node_classes>",
       {node(" big node ", 4)}},
  };
  for (const auto& c : cases) {
    // Each case gets its own directory and its own reader, so no file or reader state carries over
    // from the case before.
    const TempDir dir;
    const std::string file = dir.write("NCC.xml", ncc_file(c.body));
    ReaderHandle reader = makeReader();
    icu::UnicodeString name = icu::UnicodeString::fromUTF8(file);
    QSKSequence<NodeClassInfo> records;
    const QSKResult_22_9 result = reader->read_ncc(name, records);
    // A failed read ends the test here, since comparing records after it would only add noise to
    // the message.
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.toString(0, 1);
    std::vector<NodeClassInfo> expected = built_ins();
    // The file's records go behind the built-in ones even when they bear a built-in name:
    // "__default_nc__" with limit 5 then appears twice, first with 64 and later with 5.
    expected.insert(expected.end(), c.records.begin(), c.records.end());
    EXPECT_EQ(contents(records), expected) << c.name;
    // A finished read leaves nothing behind in the reader: neither the configuration manager nor
    // the name of a configuration.
    EXPECT_FALSE(Access::holds_config_manager(object(reader))) << c.name;
    EXPECT_TRUE(Access::config_name(object(reader)).empty()) << c.name;
  }
}

// Every node class comes back after all the others, so that each of its
// second entries finds it among hundreds whose names differ only at the end.
TEST_F(NccReaderTest, ANodeClassGivenAgainAfterOthersKeepsOneRecord) {
  const std::string prefix = "node_class_of_the_data_centre_building_";
  constexpr int kCount = 300;
  std::string limits;
  std::string descriptions;
  // Counts down, so that the order in the file is not the order expected in the result. The last
  // class gets limit 0, which has to arrive as 0 and not as the default 64.
  for (int i = kCount - 1; i >= 0; --i) {
    const std::string tag = prefix + std::to_string(i);
    limits += "<" + tag + ">" + max_processes(std::to_string(i)) + "</" + tag + ">";
    descriptions +=
        "<" + tag + "><description> class " + std::to_string(i) + " </description></" + tag + ">";
  }
  const TempDir dir;
  // Three sections with different first components name the same 300 node classes: limits, then
  // descriptions, then the limits again. The result must still hold 300 records, each with both
  // attributes.
  const std::string file =
      dir.write("NCC.xml", ncc_file("<node_classes>" + limits + "</node_classes><more>" +
                                    descriptions + "</more><again>" + limits + "</again>"));
  ReaderHandle reader = makeReader();
  icu::UnicodeString name = icu::UnicodeString::fromUTF8(file);
  QSKSequence<NodeClassInfo> records;
  ASSERT_TRUE(reader->read_ncc(name, records).ok());

  std::vector<NodeClassInfo> expected;
  for (int i = 0; i < kCount; ++i) {
    // The temporary string behind c_str() lives until the end of the full expression, by which
    // time node() has copied it into the record.
    expected.push_back(node(prefix + std::to_string(i), i, ("class " + std::to_string(i)).c_str()));
  }
  // Byte order differs from the order of the numbers: the name ending in 10 comes before the one
  // ending in 2.
  std::sort(expected.begin(), expected.end(), [](const NodeClassInfo& a, const NodeClassInfo& b) {
    return a.nodeClass < b.nodeClass;
  });
  const std::vector<NodeClassInfo> first = built_ins();
  // Inserted only after the sort, because the built-in records stay in front whatever their names
  // are.
  expected.insert(expected.begin(), first.begin(), first.end());
  EXPECT_EQ(contents(records), expected);
}

// An empty name with no file to be found is a success, not a "not found": the built-in records are
// appended and the name stays empty.
TEST_F(NccReaderTest, WithoutAFileOnlyTheBuiltInRecords) {
  ReaderHandle reader = makeReader();
  icu::UnicodeString name;
  QSKSequence<NodeClassInfo> records;
  const QSKResult_22_9 result = reader->read_ncc(name, records);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(result.paramCount(), 0);
  EXPECT_EQ(contents(records), built_ins());
  // default_description() takes the system's name from get_os_type(), so the comparison above
  // could agree on a wrong one; this check takes it from platformFacts(). With start position 0,
  // rfind can match only at the beginning, so 0 means the description starts with the text.
  EXPECT_EQ(
      records[2].description.rfind(
          std::string("This is a ") + QSK::Testing::platformFacts().osType + " machine with ", 0),
      0u)
      << records[2].description;
  EXPECT_TRUE(name.isEmpty());
}

TEST_F(NccReaderTest, KeepsWhatTheSequenceHeldAndNamesTheFileRead) {
  const TempDir dir;
  const std::string file = dir.write(
      "NCC.xml", ncc_file("<node_classes><b>" + max_processes("2") + "</b></node_classes>"));
  // With the name left empty, this variable tells the read which file to use, and the read hands
  // the path back through `name`.
  setQSKEnvValue_22_9("RemotingNCConfigFile", file);
  ReaderHandle reader = makeReader();
  QSKSequence<NodeClassInfo> records;
  records.append(node("earlier", 1, "kept"));
  // A copy made before the read. The read appends to `records` only, so the copy must still hold
  // the single earlier record afterwards.
  const QSKSequence<NodeClassInfo> shared = records;
  icu::UnicodeString name;
  ASSERT_TRUE(reader->read_ncc(name, records).ok());
  EXPECT_EQ(utf8(name), file);
  std::vector<NodeClassInfo> expected{node("earlier", 1, "kept")};
  for (const NodeClassInfo& record : built_ins()) expected.push_back(record);
  expected.push_back(node("b", 2));
  EXPECT_EQ(contents(records), expected);
  EXPECT_EQ(contents(shared), std::vector<NodeClassInfo>{node("earlier", 1, "kept")});
}

// The built-in records are in place before the file is read and stay when that fails, so a caller
// finds them behind a failed result too.
TEST_F(NccReaderTest, AFileThatCannotBeReadFailsBehindTheBuiltInRecords) {
  static const struct {
    const char* name;
    const char* file;     // relative to the directory; nullptr: the name alone
    const char* content;  // nullptr: a directory
    std::int32_t status;  // 0: the configuration manager's failure
  } cases[] = {
      {"missing", nullptr, nullptr, kFileNotFound},
      {"not XML", "NCC.xml", "node_classes.a.max_processes = 3", 0},
      {"a directory", "NCC.xml", nullptr, 0},
  };
  for (const auto& c : cases) {
    const TempDir dir;
    std::string file = "no-such-ncc.xml";
    if (c.file != nullptr) {
      // With content the path is a file, without it a directory of the same name: a path that
      // exists but cannot be loaded.
      file = c.content != nullptr ? dir.write(c.file, c.content) : dir.makeDir(c.file);
    }
    ReaderHandle reader = makeReader();
    icu::UnicodeString name = icu::UnicodeString::fromUTF8(file);
    QSKSequence<NodeClassInfo> records;
    const QSKResult_22_9 result = reader->read_ncc(name, records);
    EXPECT_FALSE(result.ok()) << c.name;
    if (c.status != 0) {
      EXPECT_EQ(result.status(), c.status) << c.name;
      // Stops the test before param(0) is read from a result that has no parameter.
      ASSERT_EQ(result.paramCount(), 1) << c.name;
      EXPECT_EQ(result.param(0), file) << c.name;
    } else {
      // The path exists in these cases, so the failure must not be reported as a missing file.
      EXPECT_NE(result.status(), kFileNotFound) << c.name;
    }
    EXPECT_EQ(contents(records), built_ins()) << c.name;
    // The failing path has to let go of the configuration manager just as the successful one does.
    EXPECT_FALSE(Access::holds_config_manager(object(reader))) << c.name;
  }
}

TEST_F(NccReaderTest, AFailedTypeQueryCountsAsText) {
  const TempDir dir;
  // The file only has to exist and have a path. The entries come from the fake configuration,
  // which records the path it was asked to load.
  const std::string file = dir.write("NCC.xml", ncc_file(""));
  FakeConfiguration configuration;
  // Taken as an integer, this entry would give the limit 5. With its type unknown it counts as
  // text, and a limit given as text keeps the default 64.
  configuration.add("node_classes.a.max_processes",
                    {.type = kConfigTypeInt64, .number = 5, .text = "5", .failTypeQuery = true});
  // An integer description would come out empty; as text it is trimmed to "typed".
  configuration.add("node_classes.a.description",
                    {.type = kConfigTypeInt64, .text = "  typed  ", .failTypeQuery = true});
  FakeConfigurationManager manager;
  manager.configuration = &configuration;
  serve("QSK.Framework.ConfigurationManager", manager);
  {
    // The inner block destroys the reader before the reference counts are checked, so a reference
    // it failed to give back shows up as a count above 0.
    ReaderHandle reader = makeReader();
    icu::UnicodeString name = icu::UnicodeString::fromUTF8(file);
    QSKSequence<NodeClassInfo> records;
    ASSERT_TRUE(reader->read_ncc(name, records).ok());
    // Three built-in records and "a"; the assertion guards the access to records[3].
    ASSERT_EQ(records.length(), 4u);
    EXPECT_EQ(records[3], node("a", 64, "typed"));
    EXPECT_EQ(configuration.int64Lookups, 0);
    EXPECT_EQ(configuration.loadedPath, file);
  }
  EXPECT_EQ(configuration.references(), 0);
  EXPECT_EQ(manager.references(), 0);
}

// The heading and the nodeClass line show the name passed in, not the record's own, and the spare
// count 9 is not printed. The percent sign in the description must come out unchanged, which it
// would not if the text were used as a format.
TEST_F(NccReaderTest, PrintsOneRecordAsSevenLines) {
  ReaderHandle reader = makeReader();
  NodeClassInfo record{"ignored", 8, 1, 9, 2, "100% busy"};
  ::testing::internal::CaptureStdout();
  Access::print_node_class(object(reader), "shown", record);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "node_class_name [shown] {\n"
            "\tnodeClass    = 'shown'\n"
            "\tmaxProcesses = '8'\n"
            "\tnumProcesses = '1'\n"
            "\ttotProcesses = '2'\n"
            "\tdescription  = '100% busy'\n"
            "}\n");
}

}  // namespace
}  // namespace QSK::Framework::Remoting
