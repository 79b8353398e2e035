// The findings of the reads, collected through the findings interface of the
// reader object, on real files and the real configuration manager: each
// mistake at the leaf it concerns, the examples without any, and the reads
// themselves unchanged by collecting.
#include "framework/remoting/dfw/config/read_findings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/config/dfwconfigreader_errors.h"
#include "framework/remoting/dfw/config/dsc_value.h"
#include "framework/remoting/dfw/config/rsm_group.h"
#include "framework/remoting/dfw/config/rsm_rules.h"
#include "framework/remoting/dfw/config/testing/reader_fixture.h"
#include "framework/remoting/dfw/generated/dfwconfigfindings_interface.h"
#include "platform/platform.h"
#include "qsk/content_digest.h"
#include "qsk/environment.h"
#include "qsk/smart_pointer.h"
#include "tests/support/mistake_corpus.h"
#include "tests/support/test_support.h"

namespace QSK::Framework::Remoting {
namespace {

using QSK::Testing::configuration;
using QSK::Testing::ExpectedFinding;
using QSK::Testing::inFreshProcess;
using QSK::Testing::Mistake;
using QSK::Testing::mistakeCorpus;
using QSK::Testing::ReaderFixture;
using QSK::Testing::TempDir;
using ::testing::HasSubstr;

// The order counts: schemas() turns a Kind into an index into its table of names, so kDsc, with
// the value 1, has to find "DSC" there. A new kind also needs its case in read() and an entry in
// that table.
enum class Kind { kRsm, kDsc, kSdc, kNcc };

// What a read gave back, in a form that compares whole.
struct Outcome {
  std::int32_t status = 0;
  std::string text;                  // the result's text form
  std::vector<std::string> records;  // each record's fields
  std::string file;                  // the file-name argument as the read left it
};

// One overload for each record type, so that outcome_of() gets text that a vector comparison can
// handle and print. A service of the remote group without family and node class becomes
// "svcA{remote||}".
std::string fields(const RSMService& r) {
  return r.serviceName + "{" + r.attributes.kernel + "|" + r.attributes.family + "|" +
         r.attributes.nodeClass + "}";
}
std::string fields(const SDAddrInfo& r) { return sd_addr_text(r); }
std::string fields(const RKPathInfo& r) { return r.variable + "=" + r.value; }
std::string fields(const NodeClassInfo& r) {
  return r.nodeClass + "," + std::to_string(r.maxProcesses) + "," + r.description;
}

template <typename Record>
Outcome outcome_of(const QSKResult_22_9& result, const QSKSequence<Record>& records,
                   const icu::UnicodeString& file) {
  Outcome outcome{result.status(), result.toString(0, 1), {}, {}};
  for (const Record& record : records) outcome.records.push_back(fields(record));
  file.toUTF8String(outcome.file);
  return outcome;
}

// Record is deduced from the member function pointer, so each read operation gets a sequence of
// its own record type. The file name goes in as a changeable reference, and outcome_of() runs
// after the read so that it sees what the read left in it.
template <typename Record>
Outcome read_with(QSKIDfwConfigReaderInterface& reader,
                  QSKResult_22_9 (QSKIDfwConfigReaderInterface::*operation)(icu::UnicodeString&,
                                                                            QSKSequence<Record>&),
                  const std::string& path) {
  icu::UnicodeString file = icu::UnicodeString::fromUTF8(path);
  QSKSequence<Record> records;
  const QSKResult_22_9 result = (reader.*operation)(file, records);
  return outcome_of(result, records, file);
}

Outcome read(QSKIDfwConfigReaderInterface& reader, Kind kind, const std::string& path) {
  switch (kind) {
    case Kind::kRsm:
      return read_with(reader, &QSKIDfwConfigReaderInterface::read_rsm, path);
    case Kind::kDsc:
      return read_with(reader, &QSKIDfwConfigReaderInterface::read_dsc, path);
    case Kind::kSdc:
      return read_with(reader, &QSKIDfwConfigReaderInterface::read_sdc, path);
    case Kind::kNcc:
      return read_with(reader, &QSKIDfwConfigReaderInterface::read_ncc, path);
  }
  return {};
}

// "<severity> <code> <line>:<column> <entry>", the message apart.
std::string summary(const ConfigFinding& finding) {
  return std::string(finding.error ? "error " : "warning ") + finding.code + " " +
         std::to_string(finding.line) + ":" + std::to_string(finding.column) + " " + finding.entry;
}
std::vector<std::string> summaries(const QSKSequence<ConfigFinding>& findings) {
  std::vector<std::string> texts;
  for (const ConfigFinding& finding : findings) texts.push_back(summary(finding));
  return texts;
}

// The loop-back address of the process's IP version ("" when it has none).
std::string loop_back() {
  switch (get_ip_version()) {
    case kIpVersion4:
      return "127.0.0.1";
    case kIpVersion6:
      return "::1";
    default:
      return "";
  }
}

// The read a mistake of the corpus is for.
Kind kind_of(const QSK::Testing::Mistake& mistake) {
  if (mistake.read == "dsc") return Kind::kDsc;
  if (mistake.read == "sdc") return Kind::kSdc;
  if (mistake.read == "ncc") return Kind::kNcc;
  return Kind::kRsm;
}

// The example files of the product, by kind.
const struct {
  Kind kind;
  const char* file;
} kExamples[] = {
    {Kind::kRsm, "RSM.xml"},
    {Kind::kDsc, "DSC.xml"},
    {Kind::kSdc, "SDC.xml"},
    {Kind::kNcc, "NCC.xml"},
};

std::string example(const char* file) { return std::string(QSK_SOURCE_DIR) + "/examples/" + file; }

// Each test gets its own fixture object, so dir_ and findings_ start fresh for a test but not for
// the turns of a loop inside one. The readers are given the address of findings_, which is why it
// is a member that outlives the handles in the test bodies.
class ReadFindingsTest : public ReaderFixture {
 protected:
  // A reader that collects into findings_.
  ReaderHandle collectingReader() {
    ReaderHandle reader = makeReader();
    // Collecting is switched on through a second interface of the same object, while the reads go
    // through the first. findings_ is not emptied here; a test that needs the findings of one read
    // alone sets its length to 0 first.
    narrow<QSKIDfwConfigFindingsInterface>(reader)->collect_findings(&findings_);
    return reader;
  }
  // Without a loop-back address "{L}" would expand to nothing and leave the DSC cases that use it
  // without hosts. The whole kind is left out then, also the case with fixed addresses.
  static bool skipped(Kind kind) { return kind == Kind::kDsc && loop_back().empty(); }

  TempDir dir_;
  QSKSequence<ConfigFinding> findings_;
};

TEST_F(ReadFindingsTest, EachMistakeIsFoundAtItsLeaf) {
  ASSERT_FALSE(mistakeCorpus().empty());
  for (const Mistake& c : mistakeCorpus()) {
    if (skipped(kind_of(c))) continue;
    findings_.setLength(0);
    const std::string text = c.textWith(loop_back());
    const std::string path = dir_.write("case.xml", text);
    ReaderHandle reader = collectingReader();
    const Outcome outcome = read(*reader, kind_of(c), path);
    std::vector<std::string> expected;
    for (const ExpectedFinding& finding : c.findings) expected.push_back(finding.summary());
    ASSERT_EQ(summaries(findings_), expected) << c.name;
    for (std::size_t i = 0; i < c.findings.size(); ++i) {
      const ConfigFinding& finding = findings_[i];
      EXPECT_EQ(finding.file, path) << c.name;
      EXPECT_EQ(finding.message.find('\n'), std::string::npos) << c.name;
      // A position says which bytes it is of.
      if (finding.line > 0) {
        EXPECT_EQ(finding.source_digest, contentDigest(text)) << c.name;
      }
      for (const std::string& words : c.findings[i].says) {
        EXPECT_THAT(finding.message, HasSubstr(words)) << c.name;
      }
      for (const std::string& words : c.findings[i].ends) {
        EXPECT_THAT(finding.message, ::testing::EndsWith(words)) << c.name;
      }
      std::vector<std::string> related;
      for (const ConfigRelatedLocation& place : finding.related) {
        EXPECT_EQ(place.file, path) << c.name;
        related.push_back(std::to_string(place.line) + ":" + std::to_string(place.column) + " " +
                          place.message);
      }
      EXPECT_EQ(related, c.findings[i].related) << c.name << ": " << summary(finding);
    }
    // Errors are the read's own failure: itself, or the misplaced groups
    // behind the number that the read returns (108).
    EXPECT_EQ(outcome.status != 0, c.errs()) << c.name << ": " << outcome.text;
    for (const ConfigFinding& finding : findings_) {
      // The reader's failure that the read returns: its text, then what the
      // finding adds. (A fault that the configuration manager located keeps
      // only its problem, the file and the position being fields of their own.)
      if (finding.error &&
          finding.code == std::string(kMessageTableName) + "." + std::to_string(outcome.status)) {
        const std::string own = outcome.text.substr(outcome.text.find("): ") + 3);
        EXPECT_THAT(finding.message, ::testing::StartsWith(own)) << c.name;
      }
    }
  }
}

TEST_F(ReadFindingsTest, TheExamplesGiveNone) {
  for (const auto& c : kExamples) {
    if (skipped(c.kind)) continue;
    findings_.setLength(0);
    ReaderHandle reader = collectingReader();
    const Outcome outcome = read(*reader, c.kind, example(c.file));
    EXPECT_EQ(outcome.status, 0) << c.file << ": " << outcome.text;
    EXPECT_EQ(summaries(findings_), std::vector<std::string>{}) << c.file;
  }
}

// The grammar and the rules of a file kind in the build tree, laid out as
// installed.
std::vector<std::string> schemas(Kind kind) {
  static const char* const kNames[] = {"RSM", "DSC", "SDC", "NCC"};
  const std::string base =
      QSK::Testing::buildBinDirectory() + "/../share/qsk/schema/" + kNames[static_cast<int>(kind)];
  // The grammar is listed without a look at the disk, so a missing one turns up as a failing
  // xmllint run instead of going unnoticed. The rules file is optional for a kind and is listed
  // only when it exists.
  std::vector<std::string> found = {base + ".rng"};
  if (std::filesystem::exists(base + ".sch")) found.push_back(base + ".sch");
  return found;
}

// xmllint's verdict on `path` by every schema of `kind`: empty when all of
// them accept it, else what it said.
std::string validation(Kind kind, const std::string& path) {
  std::string complaints;
  for (const std::string& schema : schemas(kind)) {
    const std::string option = schema.ends_with(".rng") ? "--relaxng" : "--schematron";
    const QSK::Testing::ProcessResult checked =
        QSK::Testing::runGuarded({"/usr/bin/xmllint", "--noout", option, schema, path});
    if (checked.exitCode != 0) complaints += QSK::Testing::describe(checked);
  }
  return complaints;
}

TEST_F(ReadFindingsTest, TheSchemasRefuseWhatTheWarningsReport) {
  for (const auto& c : kExamples) {
    EXPECT_EQ(validation(c.kind, example(c.file)), "") << c.file;
  }
  for (const Mistake& c : mistakeCorpus()) {
    if (!c.warns()) continue;
    const std::string path = dir_.write("case.xml", c.textWith(loop_back()));
    EXPECT_NE(validation(kind_of(c), path), "") << c.name;
  }
}

// An RSM file of the one entry `path` (dot-separated tags) with `value`.
std::string rsm_file_of(const std::string& path, const std::string& value) {
  std::vector<std::string> tags;
  for (std::size_t start = 0;;) {
    const std::size_t dot = path.find('.', start);
    tags.push_back(path.substr(start, dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  std::string body;
  for (const std::string& tag : tags) body += "<" + tag + ">";
  body += value;
  for (auto tag = tags.rbegin(); tag != tags.rend(); ++tag) body += "</" + *tag + ">";
  return configuration("  " + body + "\n");
}

// A rule's pattern with each word for a name replaced by a name it stands for.
std::string instance_of(std::string pattern, std::string_view type) {
  const auto replace = [&pattern](std::string_view word, std::string_view name) {
    const std::size_t at = pattern.find(word);
    if (at != std::string::npos) pattern.replace(at, word.size(), name);
  };
  replace(kRsmTypeWord, type);
  replace(kRsmFamilyWord, "core");
  replace(kRsmClassWord, "big");
  return pattern;
}

// The schemas and the README say what the table of RSM rules says: every
// entry a variable rule allows is valid by the schemas, every fixed name at a
// place no rule allows it is refused, and the README names the same places.
TEST_F(ReadFindingsTest, TheSchemasAndTheReadmeFollowTheRsmRules) {
  for (const RSMRule& rule : rsm_rules()) {
    if (!rule.variable) continue;
    for (std::string_view type : rsm_execution_types()) {
      const std::string entry = instance_of(std::string(rule.pattern), type);
      const std::string path = dir_.write("RSM.xml", rsm_file_of(entry, "big"));
      EXPECT_EQ(validation(Kind::kRsm, path), "") << entry;
    }
  }
  // Groups where names can stand, and what makes each fixed name valid if it
  // were allowed there.
  static const char* const kPlaces[] = {"apps",
                                        "RSM",
                                        "RSM.remote",
                                        "RSM.remote.families",
                                        "RSM.remote.node_classes",
                                        "RSM.remote.families.core",
                                        "RSM.remote.node_classes.big",
                                        "RSM.remote.families.remote"};
  const struct {
    std::string_view name;
    bool variable;
    const char* inside;
  } kNames[] = {
      {"services", true, ""},
      {"node_class_name", true, ""},
      {"RSM", false, ".local.services"},
      {"remote", false, ".services"},
      {"families", false, ".core.services"},
      {"node_classes", false, ".big.services"},
  };
  for (const char* place : kPlaces) {
    RSMTree tree;
    RSMServiceTable table;
    RSMServiceTable::Update update(table);
    const RSMEntry& entry = tree.place_entry(std::string(place) + ".x");
    const std::uint32_t places = rsm_places(entry.group);
    for (const auto& name : kNames) {
      if (rsm_rule_at(name.name, name.variable, places) != nullptr) continue;
      const std::string entry_name =
          std::string(place) + "." + std::string(name.name) + name.inside;
      const std::string path = dir_.write("RSM.xml", rsm_file_of(entry_name, "big"));
      EXPECT_NE(validation(Kind::kRsm, path), "") << entry_name;
    }
  }

  std::ifstream in(std::string(QSK_SOURCE_DIR) + "/README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_THAT(readme, HasSubstr("(only " + rsm_variables_text() + ")"));
  for (const RSMRule& rule : rsm_rules()) {
    if (rule.variable && rule.placement == RSMPlacement::kServices) {
      EXPECT_THAT(readme, HasSubstr("`" + std::string(rule.pattern) + "`"));
    }
    if (rule.variable) {
      EXPECT_THAT(readme, HasSubstr("`" + std::string(rule.name) + "`"));
    }
  }
}

// `xml` without the blanks between tags, and with "{L}" as the README
// writes the loop-back address.
std::string tags_only(const std::string& xml) {
  std::string out;
  for (std::size_t i = 0; i < xml.size(); ++i) {
    if (xml.compare(i, 3, "{L}") == 0) {
      out += "127.0.0.1";
      i += 2;
      continue;
    }
    out += xml[i];
    if (xml[i] != '>') continue;
    std::size_t next = xml.find_first_not_of(" \t\r\n", i + 1);
    if (next != std::string::npos && xml[next] == '<') i = next - 1;
  }
  return out;
}

// Every example of the README's table of warnings about a file is in a file
// of the corpus for that read, which gives the warning of its row.
TEST_F(ReadFindingsTest, TheReadmesWarningExamplesAreInTheCorpus) {
  std::ifstream in(std::string(QSK_SOURCE_DIR) + "/README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t start = readme.find("### Warnings");
  ASSERT_NE(start, std::string::npos);
  const std::string table = readme.substr(start, readme.find("\n### ", start + 1) - start);
  std::size_t examples = 0;
  for (const std::string& row : QSK::Testing::splitLines(table)) {
    // | `code` | file | what | example |
    std::vector<std::string> cells;
    for (std::size_t at = 1; at < row.size();) {
      const std::size_t bar = row.find(" |", at);
      if (bar == std::string::npos) break;
      cells.push_back(row.substr(at + 1, bar - at - 1));
      at = bar + 2;
    }
    static const char* const kFiles[] = {"RSM", "DSC", "SDC", "NCC"};
    if (cells.size() != 4 ||
        std::find(std::begin(kFiles), std::end(kFiles), cells[1]) == std::end(kFiles)) {
      continue;
    }
    const std::string code = cells[0].substr(1, cells[0].size() - 2);
    std::string read = cells[1];
    for (char& c : read) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t open = cells[3].find('`'); open != std::string::npos;
         open = cells[3].find('`', cells[3].find('`', open + 1) + 1)) {
      const std::string example =
          cells[3].substr(open + 1, cells[3].find('`', open + 1) - open - 1);
      // Examples are elements or, for a DSC file, values; the rest quotes messages.
      if (!example.starts_with('<') && example.find('!') == std::string::npos) continue;
      ++examples;
      bool found = false;
      for (const Mistake& c : mistakeCorpus()) {
        if (c.read != read || tags_only(c.text).find(tags_only(example)) == std::string::npos) {
          continue;
        }
        for (const ExpectedFinding& finding : c.findings) found = found || finding.code == code;
      }
      EXPECT_TRUE(found) << code << " (" << read << "): no file of the corpus holds " << example;
    }
  }
  EXPECT_GT(examples, 10u);
}

// The patterns the table documents are the placements the tree gives: each
// services pattern, with each execution type, places its services with that
// type, the family and the node class it names, without a structural
// finding; and each variable stands where its rule says.
TEST_F(ReadFindingsTest, TheRsmRulesPatternsAreWhatTheTreeDoes) {
  for (const RSMRule& rule : rsm_rules()) {
    if (!rule.variable) continue;
    for (std::string_view type : rsm_execution_types()) {
      const std::string entry_name = instance_of(std::string(rule.pattern), type);
      RSMTree tree;
      RSMServiceTable table;
      {
        RSMServiceTable::Update update(table);
        const std::string family_prefix = instance_of("RSM.TYPE.families.FAMILY.", type);
        tree.add_entry_value(family_prefix + "node_class_name", "nc", update);
        RSMEntry& entry = tree.place_entry(entry_name);
        tree.add_value(entry, "svc", update);
        EXPECT_NE(rsm_places(entry.group) & rule.valid_in, 0u) << entry_name;
        EXPECT_EQ(rsm_entry_use(entry) == RSMEntryUse::kServices,
                  rule.placement == RSMPlacement::kServices)
            << entry_name;
      }
      std::vector<std::int32_t> codes;
      check_structure(*find_child_group(tree.root(), "RSM"),
                      [&codes](const RSMStructureFinding& f) { codes.push_back(f.code); });
      EXPECT_EQ(codes, std::vector<std::int32_t>{}) << entry_name;
      if (rule.placement != RSMPlacement::kServices) continue;
      const std::string_view pattern = rule.pattern;
      const bool in_family = pattern.find(kRsmFamilyWord) != std::string_view::npos;
      const bool in_class = pattern.find(kRsmClassWord) != std::string_view::npos;
      ASSERT_EQ(table.size(), 1u) << entry_name;
      const ServiceAttributes attributes = table.attributes(*table.begin());
      EXPECT_EQ(attributes.kernel, type) << entry_name;
      EXPECT_EQ(attributes.family, in_family ? "core" : "") << entry_name;
      EXPECT_EQ(attributes.nodeClass, in_family ? "nc" : in_class ? "big" : "") << entry_name;
    }
  }
}

TEST_F(ReadFindingsTest, LoadFailuresCarryWhereTheyHappened) {
  // A fault in the file: where the configuration manager found it.
  const std::string brokenText = configuration("  <a>\n    <b>1</a>\n");
  const std::string broken = dir_.write("broken.xml", brokenText);
  {
    ReaderHandle plain = makeReader();
    icu::UnicodeString file = icu::UnicodeString::fromUTF8(broken);
    QSKSequence<NodeClassInfo> records;
    const QSKResult_22_9 expected = plain->read_ncc(file, records);
    ASSERT_EQ(expected.paramCount(), 4) << expected.toString(0, 1);

    ReaderHandle reader = collectingReader();
    read(*reader, Kind::kNcc, broken);
    ASSERT_EQ(findings_.length(), 1u);
    const ConfigFinding& fault = findings_[0];
    EXPECT_TRUE(fault.error);
    EXPECT_EQ(fault.code, "QSKConfigurationErrors.3");
    EXPECT_EQ(fault.file, broken);
    EXPECT_EQ(std::to_string(fault.line), expected.param(1));
    EXPECT_EQ(std::to_string(fault.column), expected.param(2));
    EXPECT_EQ(fault.message, expected.param(3));
    EXPECT_EQ(fault.entry, "");
    EXPECT_EQ(fault.source_digest, contentDigest(brokenText));
  }

  // A file that is nowhere: every place it was looked for.
  findings_.setLength(0);
  const std::string first = dir_.makeDir("first");
  const std::string second = dir_.makeDir("second");
  appendQSKEnv_22_9("Resource", first);
  appendQSKEnv_22_9("Resource", second);
  ReaderHandle reader = collectingReader();
  const Outcome missing = read(*reader, Kind::kRsm, "nowhere.xml");
  EXPECT_EQ(missing.status, kFileNotFound);
  ASSERT_EQ(findings_.length(), 1u);
  EXPECT_EQ(summary(findings_[0]), "error DfwConfigReaderErrors.102 0:0 ");
  EXPECT_EQ(findings_[0].file, "nowhere.xml");
  const std::string looked = findings_[0].message;
  EXPECT_THAT(looked, HasSubstr("\"nowhere.xml\""));
  EXPECT_THAT(looked, HasSubstr(": " + std::filesystem::current_path().string() + "/nowhere.xml, " +
                                first + "/nowhere.xml, " + second + "/nowhere.xml."));

  // A long Resource list: the first places, then how many more.
  findings_.setLength(0);
  for (int i = 0; i < 5; ++i) appendQSKEnv_22_9("Resource", second);
  read(*reader, Kind::kRsm, "nowhere.xml");
  ASSERT_EQ(findings_.length(), 1u);
  EXPECT_THAT(findings_[0].message,
              HasSubstr(": " + std::filesystem::current_path().string() + "/nowhere.xml, " + first +
                        "/nowhere.xml, " + second + "/nowhere.xml, " + second + "/nowhere.xml, " +
                        second + "/nowhere.xml and 3 more in the Resource directories."));

  // An absolute name is looked for where it stands only.
  findings_.setLength(0);
  const std::string absolute = dir_.file("absent.xml");
  read(*reader, Kind::kSdc, absolute);
  ASSERT_EQ(findings_.length(), 1u);
  EXPECT_THAT(findings_[0].message, HasSubstr("Looked for at: " + absolute + "."));

  // No file at all is no failure of the readers without a default name.
  findings_.setLength(0);
  EXPECT_EQ(read(*reader, Kind::kNcc, "").status, 0);
  EXPECT_EQ(findings_.length(), 0u);
}

// The service table of a reader object keeps the names of its earlier
// reads; only a name given twice within one file is a mistake in it.
TEST_F(ReadFindingsTest, AServiceOfAnEarlierReadIsNoDuplicate) {
  const std::string first = dir_.write(
      "first.xml", configuration("  <RSM><local><services>svcA</services></local></RSM>\n"));
  const std::string second =
      dir_.write("second.xml",
                 configuration("  <RSM><remote><services>svcA</services><services>svcB</services>"
                               "<services>svcB</services></remote></RSM>\n"));
  ReaderHandle reader = collectingReader();
  read(*reader, Kind::kRsm, first);
  const Outcome outcome = read(*reader, Kind::kRsm, second);
  EXPECT_EQ(summaries(findings_),
            std::vector<std::string>{"warning duplicate-service 3:41 RSM.remote.services"});
  EXPECT_THAT(outcome.records, ::testing::ElementsAre("svcA{remote||}", "svcB{remote||}"));
}

TEST_F(ReadFindingsTest, NullStopsCollecting) {
  const std::string path = dir_.write(
      "NCC.xml",
      configuration("  <node_classes><a><max_processes>1</max_processes></a></node_classes>\n"));
  ReaderHandle reader = collectingReader();
  read(*reader, Kind::kNcc, path);
  ASSERT_EQ(findings_.length(), 1u);
  narrow<QSKIDfwConfigFindingsInterface>(reader)->collect_findings(nullptr);
  read(*reader, Kind::kNcc, path);
  EXPECT_EQ(findings_.length(), 1u);
}

// Streamed one at a time, the findings are those collected, in the same
// order; each way replaces the other, and null stops either.
TEST_F(ReadFindingsTest, StreamedFindingsAreThoseCollected) {
  struct Sink final : QSKIDfwConfigFindingSink {
    void found(ConfigFinding finding) override { findings.push_back(std::move(finding)); }
    std::vector<ConfigFinding> findings;
  };
  for (const Mistake& c : mistakeCorpus()) {
    if (skipped(kind_of(c))) continue;
    findings_.setLength(0);
    const std::string path = dir_.write("case.xml", c.textWith(loop_back()));
    ReaderHandle reader = collectingReader();
    read(*reader, kind_of(c), path);
    Sink sink;
    auto findings = narrow<QSKIDfwConfigFindingsInterface>(reader);
    findings->stream_findings(&sink);
    read(*reader, kind_of(c), path);
    findings->stream_findings(nullptr);
    read(*reader, kind_of(c), path);
    EXPECT_EQ(std::vector<ConfigFinding>(findings_.begin(), findings_.end()), sink.findings)
        << c.name;
  }
}

TEST_F(ReadFindingsTest, CollectingChangesNoRecordResultOrTrace) {
  inFreshProcess([this] {
    // Every trace category the readers write under, with the host-specific
    // elements left out.
    QSK::Platform::setEnvironmentVariable("DEBUG_REMOTEBRIDGE", "cr:rr:dr:sr:nr:tr:qa:Nf:Np");
    std::vector<std::pair<Kind, std::string>> files;
    // Numbered files: the names of the mistakes hold characters that not
    // every file system takes.
    for (const Mistake& c : mistakeCorpus()) {
      if (!skipped(kind_of(c))) {
        files.emplace_back(
            kind_of(c), dir_.write(std::to_string(files.size()) + ".xml", c.textWith(loop_back())));
      }
    }
    for (const auto& c : kExamples) {
      if (!skipped(c.kind)) files.emplace_back(c.kind, example(c.file));
    }
    std::string problems;
    for (const auto& [kind, path] : files) {
      ReaderHandle plain = makeReader();
      ::testing::internal::CaptureStdout();
      const Outcome without = read(*plain, kind, path);
      const std::string plainOutput = ::testing::internal::GetCapturedStdout();

      ReaderHandle collecting = collectingReader();
      ::testing::internal::CaptureStdout();
      const Outcome with = read(*collecting, kind, path);
      const std::string collectingOutput = ::testing::internal::GetCapturedStdout();

      if (with.status != without.status || with.text != without.text ||
          with.records != without.records || with.file != without.file) {
        problems += path + ": the outcome differs when collecting\n";
      }
      if (collectingOutput != plainOutput) problems += path + ": the output differs\n";
      if (plainOutput.empty()) problems += path + ": no trace output to compare\n";
    }
    return problems;
  });
}

}  // namespace
}  // namespace QSK::Framework::Remoting
