// The findings of the reads, collected through the findings interface of the
// reader object, on real files and the real configuration manager: each
// mistake at the leaf it concerns, the examples without any, and the reads
// themselves unchanged by collecting.
#include "framework/remoting/dfw/config/read_findings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/config/dsc_value.h"
#include "framework/remoting/dfw/config/rsm_group.h"
#include "framework/remoting/dfw/config/rsm_rules.h"
#include "framework/remoting/dfw/config/testing/reader_fixture.h"
#include "framework/remoting/dfw/generated/dfwconfigfindings_interface.h"
#include "platform/platform.h"
#include "qsk/content_digest.h"
#include "qsk/environment.h"
#include "qsk/smart_pointer.h"
#include "tests/support/test_support.h"

namespace QSK::Framework::Remoting {
namespace {

using QSK::Testing::inFreshProcess;
using QSK::Testing::ReaderFixture;
using QSK::Testing::TempDir;
using ::testing::HasSubstr;

enum class Kind { kRsm, kDsc, kSdc, kNcc };

// What a read gave back, in a form that compares whole.
struct Outcome {
  std::int32_t status = 0;
  std::string text;                  // the result's text form
  std::vector<std::string> records;  // each record's fields
  std::string file;                  // the file-name argument as the read left it
};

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
std::string messages(const QSKSequence<ConfigFinding>& findings) {
  std::string text;
  for (const ConfigFinding& finding : findings) text += finding.message + "\n";
  return text;
}

std::string xml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n" + body +
         "</configuration>\n";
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

// "{L}" becomes the loop-back address of the process's IP version.
std::string expand(std::string text) {
  for (std::size_t at = text.find("{L}"); at != std::string::npos; at = text.find("{L}", at)) {
    text.replace(at, 3, loop_back());
  }
  return text;
}

// One mistake in one file; each body starts at line 3.
struct Mistake {
  const char* name;
  Kind kind;
  std::string body;
  std::vector<std::string> findings;  // summaries, in the order found
  std::vector<std::string> words;     // in the messages
};

const std::vector<Mistake>& mistakes() {
  static const std::vector<Mistake> cases = {
      // RSM
      {"misspelt services",
       Kind::kRsm,
       "  <RSM>\n"
       "    <local>\n"
       "      <servcies>svcA</servcies>\n"
       "    </local>\n"
       "  </RSM>\n",
       {"warning unknown-name 5:7 RSM.local.servcies"},
       {"\"servcies\"", "has no effect"}},
      {"misspelt node_class_name",
       Kind::kRsm,
       "  <RSM>\n"
       "    <remote>\n"
       "      <families>\n"
       "        <core>\n"
       "          <node_class_nmae>big</node_class_nmae>\n"
       "          <services>svcC</services>\n"
       "        </core>\n"
       "      </families>\n"
       "    </remote>\n"
       "  </RSM>\n",
       {"warning unknown-name 7:11 RSM.remote.families.core.node_class_nmae"},
       {"\"node_class_nmae\""}},
      {"misspelt families",
       Kind::kRsm,
       "  <RSM>\n"
       "    <remote>\n"
       "      <familes>\n"
       "        <core><services>svcC</services></core>\n"
       "      </familes>\n"
       "    </remote>\n"
       "  </RSM>\n",
       {"warning unknown-name 5:7 RSM.remote.familes.core.services"},
       {"\"familes\"", "in RSM.remote (families, node_classes, services)",
        "did you mean \"families\"?"}},
      {"misspelt execution type",
       Kind::kRsm,
       "  <RSM>\n"
       "    <lcoal><services>svcA</services></lcoal>\n"
       "  </RSM>\n",
       {"warning unknown-name 4:5 RSM.lcoal.services",
        "error DfwConfigReaderErrors.105 4:12 RSM.lcoal.services"},
       {"\"lcoal\"", "did you mean \"local\"?"}},
      {"services outside RSM",
       Kind::kRsm,
       "  <RSM><local><services>svcA</services></local></RSM>\n"
       "  <apps><services>svcZ</services></apps>\n",
       {"warning misplaced-services 4:9 apps.services"},
       {"apps.services"}},
      {"node class after the services",
       Kind::kRsm,
       "  <RSM><remote><families><core>\n"
       "    <services>svcC</services>\n"
       "    <node_class_name>big</node_class_name>\n"
       "  </core></families></remote></RSM>\n",
       {"warning services-before-node-class 4:5 RSM.remote.families.core.services"},
       {"node_class_name (line 5)", "\"big\""}},
      {"service named twice",
       Kind::kRsm,
       "  <RSM>\n"
       "    <local><services>svcA</services></local>\n"
       "    <remote><services>svcA</services></remote>\n"
       "  </RSM>\n",
       {"warning duplicate-service 4:12 RSM.local.services"},
       {"\"svcA\"", "RSM.remote.services (line 5)"}},
      {"services named several times, also within one list",
       Kind::kRsm,
       "  <RSM>\n"
       "    <local><services>svcB</services><services>svcA</services></local>\n"
       "    <remote><services>svcA</services></remote>\n"
       "    <client><services>svcA</services><services>svcB</services></client>\n"
       "  </RSM>\n",
       {"warning duplicate-service 4:37 RSM.local.services",
        "warning duplicate-service 5:13 RSM.remote.services",
        "warning duplicate-service 4:12 RSM.local.services"},
       {"\"svcA\" is named again by RSM.client.services (line 6)",
        "\"svcB\" is named again by RSM.client.services (line 6)"}},
      {"empty service names, each reported once",
       Kind::kRsm,
       "  <RSM>\n"
       "    <local><services></services><services> </services></local>\n"
       "  </RSM>\n",
       {"warning empty-service-name 4:12 RSM.local.services",
        "warning empty-service-name 4:33 RSM.local.services"},
       {"an empty service name in RSM.local.services"}},
      {"empty service name",
       Kind::kRsm,
       "  <RSM><local>\n"
       "    <services>svcA</services>\n"
       "    <services>  </services>\n"
       "  </local></RSM>\n",
       {"warning empty-service-name 5:5 RSM.local.services"},
       {"empty service name"}},
      {"three misplaced groups",
       Kind::kRsm,
       "  <RSM>\n"
       "    <fast><services>a</services></fast>\n"
       "    <local><local><services>b</services></local></local>\n"
       "    <remote><families><remote><services>c</services></remote></families></remote>\n"
       "  </RSM>\n",
       {"warning misplaced-services 5:19 RSM.local.local.services",
        "error DfwConfigReaderErrors.105 4:11 RSM.fast.services",
        "error DfwConfigReaderErrors.106 5:19 RSM.local.local.services",
        "error DfwConfigReaderErrors.106 6:31 RSM.remote.families.remote.services"},
       {"group \"fast\"", "group \"local\" is misplaced (its parent is \"local\")",
        "group \"remote\" is misplaced (its parent is \"families\")"}},
      {"no RSM group",
       Kind::kRsm,
       "  <apps><services>svcZ</services></apps>\n",
       {"warning misplaced-services 3:9 apps.services", "error DfwConfigReaderErrors.107 0:0 "},
       {"has no group \"RSM\""}},
      // NCC
      {"misspelt attribute",
       Kind::kNcc,
       "  <node_classes>\n"
       "    <bignode>\n"
       "      <max_process type=\"int\">8</max_process>\n"
       "    </bignode>\n"
       "  </node_classes>\n",
       {"warning unknown-name 5:7 node_classes.bignode.max_process"},
       {"\"max_process\"", "max_processes, description"}},
      {"limit without integer type",
       Kind::kNcc,
       "  <node_classes>\n"
       "    <bignode>\n"
       "      <max_processes>8</max_processes>\n"
       "    </bignode>\n"
       "  </node_classes>\n",
       {"warning max-processes-not-int 5:7 node_classes.bignode.max_processes"},
       {"limit stays 64"}},
      {"node class given twice",
       Kind::kNcc,
       "  <node_classes>\n"
       "    <bignode><max_processes type=\"int\">8</max_processes></bignode>\n"
       "    <bignode><max_processes type=\"int\">16</max_processes></bignode>\n"
       "  </node_classes>\n",
       {"warning duplicate-value 5:14 node_classes.bignode.max_processes"},
       {"given 2 times", "first value (line 4)"}},
      {"attribute set by two entries",
       Kind::kNcc,
       "  <node_classes><big><description>A</description></big></node_classes>\n"
       "  <other><big><description>B</description></big></other>\n",
       {"warning outside-node-classes 4:15 other.big.description",
        "warning duplicate-value 4:15 other.big.description"},
       {"overrides node_classes.big.description (line 3)",
        "entry other.big.description is not under node_classes, yet the reader takes it as "
        "attribute \"description\" of node class \"big\"; is a <node_classes> around"}},
      {"attribute set again after another node class",
       Kind::kNcc,
       "  <node_classes><big><description>A</description></big>"
       "<small><description>S</description></small></node_classes>\n"
       "  <other><big><description>B</description></big></other>\n",
       {"warning outside-node-classes 4:15 other.big.description",
        "warning duplicate-value 4:15 other.big.description"},
       {"overrides node_classes.big.description (line 3)",
        "entry other.big.description is not under node_classes, yet the reader takes it as "
        "attribute \"description\" of node class \"big\"; is a <node_classes> around"}},
      {"attribute set by three entries",
       Kind::kNcc,
       "  <node_classes><big><description>A</description></big></node_classes>\n"
       "  <other><big><description>B</description></big></other>\n"
       "  <more><big><description>C</description></big></more>\n",
       {"warning outside-node-classes 4:15 other.big.description",
        "warning duplicate-value 4:15 other.big.description",
        "warning outside-node-classes 5:14 more.big.description",
        "warning duplicate-value 5:14 more.big.description"},
       {"overrides node_classes.big.description (line 3)",
        "overrides other.big.description (line 4)"}},
      {"the system node class",
       Kind::kNcc,
       "  <node_classes><__system_nc__><max_processes type=\"int\">1</max_processes>"
       "</__system_nc__></node_classes>\n",
       {"warning ignored-node-class 3:32 node_classes.__system_nc__.max_processes"},
       {"built in"}},
      {"node classes without their wrapper",
       Kind::kNcc,
       "  <bignode><max_processes type=\"int\">8</max_processes></bignode>\n",
       {"warning outside-node-classes 3:12 bignode.max_processes"},
       {"attribute \"max_processes\" of node class \"max_processes\"",
        "is a <node_classes> around the node classes missing?"}},
      {"no node class",
       Kind::kNcc,
       "  <limit type=\"int\">3</limit>\n",
       {"warning no-node-class 3:3 limit"},
       {"ignored"}},
      // SDC
      {"variable given twice",
       Kind::kSdc,
       "  <rk_server>\n"
       "    <root>/a</root>\n"
       "    <root>/b</root>\n"
       "  </rk_server>\n",
       {"warning duplicate-variable 5:5 rk_server.root"},
       {"given 2 times", "first value (line 4)"}},
      // DSC
      {"ports that are no port numbers",
       Kind::kDsc,
       "  <sd_servers>\n"
       "    <local>{L}!70x1,{L}!99999</local>\n"
       "    <backup>{L}!-1,{L}!7002</backup>\n"
       "  </sd_servers>\n",
       {"warning bad-port 4:5 sd_servers.local", "warning bad-port 4:5 sd_servers.local",
        "warning bad-port 5:5 sd_servers.backup"},
       {"\"70x1\"", "read as 70\n", "read as 99999\n", "\"-1\"", "read as -1\n"}},
      {"one address",
       Kind::kDsc,
       "  <a>{L}!1</a>\n",
       {"error DfwConfigReaderErrors.110 3:3 a"},
       {"not two addresses", "It holds no \",\""}},
      {"a second value without \"!\"",
       Kind::kDsc,
       "  <s>{L}!1,{L}!2</s>\n"
       "  <s>{L}:1,{L}:2</s>\n",
       {"error DfwConfigReaderErrors.111 4:3 s"},
       {"host!port", ":1\" holds no \"!\" (did you mean \"",
        "!1\"? \"!\" separates host and port)"}},
      {"addresses of two families",
       Kind::kDsc,
       "  <m>192.0.2.1!1,2001:db8::1!2</m>\n",
       {"error DfwConfigReaderErrors.112 3:3 m"},
       {"cannot be made an address", " address, and the IP version in use is IPv"}},
  };
  return cases;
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

class ReadFindingsTest : public ReaderFixture {
 protected:
  // A reader that collects into findings_.
  ReaderHandle collectingReader() {
    ReaderHandle reader = makeReader();
    narrow<QSKIDfwConfigFindingsInterface>(reader)->collect_findings(&findings_);
    return reader;
  }
  static bool skipped(Kind kind) { return kind == Kind::kDsc && loop_back().empty(); }

  TempDir dir_;
  QSKSequence<ConfigFinding> findings_;
};

TEST_F(ReadFindingsTest, EachMistakeIsFoundAtItsLeaf) {
  for (const Mistake& c : mistakes()) {
    if (skipped(c.kind)) continue;
    findings_.setLength(0);
    const std::string text = xml(expand(c.body));
    const std::string path = dir_.write("case.xml", text);
    ReaderHandle reader = collectingReader();
    const Outcome outcome = read(*reader, c.kind, path);
    EXPECT_EQ(summaries(findings_), c.findings) << c.name;
    for (const ConfigFinding& finding : findings_) {
      EXPECT_EQ(finding.file, path) << c.name;
      EXPECT_EQ(finding.message.find('\n'), std::string::npos) << c.name;
      // A position says which bytes it is of.
      if (finding.line > 0) {
        EXPECT_EQ(finding.source_digest, contentDigest(text)) << c.name;
      }
    }
    for (const std::string& word : c.words) {
      EXPECT_THAT(messages(findings_), HasSubstr(word)) << c.name;
    }
    // Errors are the read's own failure: itself, or the misplaced groups
    // behind the number that the read returns (108).
    bool failed = false;
    for (const std::string& finding : c.findings) failed = failed || finding.starts_with("error");
    EXPECT_EQ(outcome.status != 0, failed) << c.name << ": " << outcome.text;
    for (const ConfigFinding& finding : findings_) {
      // The failure the read returns: its text, then what the finding adds.
      if (finding.error && finding.code.ends_with("." + std::to_string(outcome.status))) {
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
  for (const Mistake& c : mistakes()) {
    bool warns = false;
    for (const std::string& finding : c.findings) warns = warns || finding.starts_with("warning");
    if (!warns) continue;
    const std::string path = dir_.write("case.xml", xml(expand(c.body)));
    EXPECT_NE(validation(c.kind, path), "") << c.name;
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
  return xml("  " + body + "\n");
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
  const std::string brokenText = xml("  <a>\n    <b>1</a>\n");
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
  const std::string first =
      dir_.write("first.xml", xml("  <RSM><local><services>svcA</services></local></RSM>\n"));
  const std::string second = dir_.write(
      "second.xml", xml("  <RSM><remote><services>svcA</services><services>svcB</services>"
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
      "NCC.xml", xml("  <node_classes><a><max_processes>1</max_processes></a></node_classes>\n"));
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
  for (const Mistake& c : mistakes()) {
    if (skipped(c.kind)) continue;
    findings_.setLength(0);
    const std::string path = dir_.write("case.xml", xml(expand(c.body)));
    ReaderHandle reader = collectingReader();
    read(*reader, c.kind, path);
    Sink sink;
    auto findings = narrow<QSKIDfwConfigFindingsInterface>(reader);
    findings->stream_findings(&sink);
    read(*reader, c.kind, path);
    findings->stream_findings(nullptr);
    read(*reader, c.kind, path);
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
    for (const Mistake& c : mistakes()) {
      if (!skipped(c.kind)) {
        files.emplace_back(c.kind,
                           dir_.write(std::to_string(files.size()) + ".xml", xml(expand(c.body))));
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
