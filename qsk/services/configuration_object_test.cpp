// Configuration objects: loading arguments, refused files, the size limit and
// the lookups.
#include "configuration_object.h"

#include <string>
#include <vector>

#include "testing/services_fixture.h"
#include "tests/support/encoded_text.h"
#include "tests/support/platform_facts.h"
#include "tests/support/test_support.h"

namespace QSK::Services::detail {
namespace {

using QSK::Framework::kConfigTypeInt64;
using QSK::Framework::QSKConfigLeafPosition;
using QSK::Framework::QSKIConfigurationInterface;
using QSK::Framework::QSKIConfigurationManagerInterface;
using QSK::Framework::QSKIConfigurationSourceInterface;
using QSK::Testing::utf16Bytes;

// Shared steps for the suites below: a test asks the manager for a configuration, writes a file
// through dir_, loads it and checks what the lookups return. LeafPositionTest and SizeLimitTest
// derive from this class and reuse its helpers.
class ConfigurationObjectTest : public ServicesTest {
 protected:
  // Checks with EXPECT_TRUE because a function that returns a value cannot use ASSERT_TRUE; a
  // failure is recorded and the caller goes on with whatever pointer `made` holds.
  QSKSmartPointer<QSKIConfigurationInterface> configuration(const std::string& name) {
    auto manager = service<QSKIConfigurationManagerInterface>("QSK.Framework.ConfigurationManager");
    QSKSmartPointer<QSKIConfigurationInterface> made;
    EXPECT_TRUE(manager->getConfiguration(u(name), made).ok());
    return made;
  }

  // The defaults, flags 0 and syntax 2, are the values that LoadArgumentsAreChecked shows to be
  // required. Setting generation_ to 0 first keeps the number of an earlier load from passing for
  // the one this call delivers.
  QSKResult_22_9 load(QSKIConfigurationInterface& target, const std::string& path,
                      std::int32_t flags = 0, std::int32_t syntax = 2) {
    generation_ = 0;
    return target.loadFromFile(u(path), u("T"), flags, syntax, generation_, 100);
  }

  // Starts from a fresh sequence, so the result holds just what this one call listed. A test of
  // appending has to call getNames itself with a filled sequence.
  static std::vector<std::string> names(QSKIConfigurationInterface& target,
                                        const std::string& prefix = "") {
    QSKSequence<icu::UnicodeString> listed;
    EXPECT_TRUE(target.getNames(u(prefix), listed).ok());
    std::vector<std::string> texts;
    for (const icu::UnicodeString& name : listed) texts.push_back(utf8(name));
    return texts;
  }

  std::uint64_t generation_ = 0;
};

// One entry for each kind of lookup result: a typed integer, an untyped one with blanks around it,
// a word, a number beyond 64 bits, a repeated element, a list of one value and a list of none.
// Names and order matter too, as NamesByPrefixAreAppended compares the full listing.
const char* const kLookupDocument =
    "<c>\n"
    "  <i type=\"int\">-5</i>\n"
    "  <num> 42 </num>\n"
    "  <word>abc</word>\n"
    "  <big>99999999999999999999</big>\n"
    "  <l>a</l><l>b</l>\n"
    "  <one list=\"true\">x</one>\n"
    "  <none list=\"true\"/>\n"
    "</c>\n";

// The outputs start with values that no row expects (77, "stale", type 99), so a lookup that
// leaves its output untouched fails the test.
TEST_F(ConfigurationObjectTest, LookupsFollowTheEntryKinds) {
  auto config = configuration("T");
  ASSERT_TRUE(load(*config, dir_.write("lookup.xml", kLookupDocument)).ok());

  // A failed lookup sets the value to 0. "num" reads as 42 because the blanks around the digits
  // are dropped; "big" is 10^20 - 1, above the largest signed 64-bit value of about 9.2 * 10^18,
  // and counts as no integer. A list without values gives kNoValue, one with two values
  // kNotInteger.
  static const struct {
    const char* name;
    std::int64_t value;
    std::int32_t status;
  } integers[] = {
      {"i", -5, 0},
      {"num", 42, 0},
      {"word", 0, kNotInteger},
      {"big", 0, kNotInteger},
      {"l", 0, kNotInteger},
      {"none", 0, kNoValue},
      {"missing", 0, kNoEntry},
  };
  for (const auto& c : integers) {
    std::int64_t value = 77;
    EXPECT_EQ(config->getInt64(u(c.name), value).status(), c.status) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }

  // The first value is delivered even when the status complains: "l" with expectSingle gives
  // kNotSingle and still "a". A list of exactly one value passes as single, an empty list gives an
  // empty string when no single value is demanded, and blanks stay in the text, unlike in
  // getInt64.
  static const struct {
    const char* name;
    bool expectSingle;
    const char* value;
    std::int32_t status;
  } singles[] = {
      {"i", false, "-5", 0},
      {"l", false, "a", 0},
      {"l", true, "a", kNotSingle},
      {"one", true, "x", 0},
      {"none", false, "", 0},
      {"num", true, " 42 ", 0},
      {"missing", false, "", kNoEntry},
  };
  for (const auto& c : singles) {
    icu::UnicodeString value = u("stale");
    EXPECT_EQ(config->getString(u(c.name), c.expectSingle, value).status(), c.status) << c.name;
    EXPECT_EQ(utf8(value), c.value) << c.name;
  }

  // Values are appended even when the status is a failure: "word" with expectList reports kNotList
  // and yet adds "abc". For "l" the sequence becomes pre, a, b; a missing entry leaves just pre.
  static const struct {
    const char* name;
    bool expectList;
    std::vector<std::string> values;  // behind the "pre" already there
    std::int32_t status;
  } lists[] = {
      {"word", false, {"abc"}, 0}, {"word", true, {"abc"}, kNotList},
      {"l", true, {"a", "b"}, 0},  {"one", true, {"x"}, 0},
      {"none", true, {}, 0},       {"missing", false, {}, kNoEntry},
  };
  for (const auto& c : lists) {
    QSKSequence<icu::UnicodeString> values;
    values.append(u("pre"));
    EXPECT_EQ(config->getStringList(u(c.name), c.expectList, values).status(), c.status) << c.name;
    std::vector<std::string> texts;
    for (const icu::UnicodeString& value : values) texts.push_back(utf8(value));
    std::vector<std::string> expected{"pre"};
    expected.insert(expected.end(), c.values.begin(), c.values.end());
    EXPECT_EQ(texts, expected) << c.name;
  }

  std::int32_t type = 99;
  bool list = true;
  const QSKResult_22_9 missing = config->getEntryInfo(u("missing"), type, list);
  EXPECT_EQ(missing.toString(0, 0), "no entry \"missing\" in configuration \"T\"");
  EXPECT_EQ(type, 0);
  EXPECT_FALSE(list);
  EXPECT_TRUE(config->getEntryInfo(u("i"), type, list).ok());
  EXPECT_EQ(type, kConfigTypeInt64);
  std::int64_t value = 0;
  EXPECT_EQ(config->getInt64(u("word"), value).toString(0, 0),
            "entry \"word\" of configuration \"T\" is not an integer: \"abc\"");
}

// Names come in the order of their first appearance, and "l" is listed once although two elements
// give it. A prefix has to match from the start of the name: "n" finds num and none but not one,
// which has its n inside.
TEST_F(ConfigurationObjectTest, NamesByPrefixAreAppended) {
  auto config = configuration("T");
  ASSERT_TRUE(load(*config, dir_.write("lookup.xml", kLookupDocument)).ok());
  EXPECT_EQ(names(*config),
            (std::vector<std::string>{"i", "num", "word", "big", "l", "one", "none"}));
  EXPECT_EQ(names(*config, "n"), (std::vector<std::string>{"num", "none"}));
  EXPECT_TRUE(names(*config, "x").empty());
  // names() would hide the appending, as it begins with an empty sequence. Here prefix "o" takes
  // the sequence from length 1 to 2.
  QSKSequence<icu::UnicodeString> listed;
  listed.append(u("pre"));
  config->getNames(u("o"), listed);
  ASSERT_EQ(listed.length(), 2u);
  EXPECT_EQ(utf8(listed[1]), "one");
}

// Enough entries to grow the index many times beyond what the load
// reserved, each list interleaved with another, and lookups in the order of
// the listing (found by their neighbours) and backwards (found by the index).
TEST_F(ConfigurationObjectTest, ManyEntriesAreFoundInAnyOrder) {
  constexpr int kEntries = 5000;
  std::string xml = "<c>\n";
  for (int i = 0; i < kEntries; ++i) {
    const std::string n = std::to_string(i);
    // For i = 7 this adds the entry g7.v with value 7, its name joined from the nested elements
    // with a dot, and an eighth value for x. The values of x are thus spread over the whole
    // document.
    xml += "<g" + n + "><v>" + n + "</v></g" + n + "><x>" + n + "</x>\n";
  }
  xml += "</c>\n";
  auto config = configuration("T");
  ASSERT_TRUE(load(*config, dir_.write("many.xml", xml)).ok());

  QSKSequence<icu::UnicodeString> listed;
  ASSERT_TRUE(config->getNames(u(""), listed).ok());
  // The entries g0.v to g4999.v plus x, which counts once however many values it has. It stands at
  // index 1 because it first appears right after g0.v.
  ASSERT_EQ(listed.length(), static_cast<std::size_t>(kEntries + 1));
  EXPECT_EQ(utf8(listed[1]), "x");
  for (const bool backwards : {false, true}) {
    for (int k = 0; k < kEntries; ++k) {
      // The backward pass starts at g4999.v (k = 0) and ends at g0.v.
      const int i = backwards ? kEntries - 1 - k : k;
      const std::string name = "g" + std::to_string(i) + ".v";
      icu::UnicodeString value;
      ASSERT_TRUE(config->getString(u(name), true, value).ok()) << name;
      EXPECT_EQ(utf8(value), std::to_string(i)) << name;
    }
    QSKSequence<icu::UnicodeString> values;
    ASSERT_TRUE(config->getStringList(u("x"), true, values).ok());
    ASSERT_EQ(values.length(), static_cast<std::size_t>(kEntries));
    for (int i = 0; i < kEntries; ++i) {
      ASSERT_EQ(utf8(values[static_cast<std::size_t>(i)]), std::to_string(i)) << "x, value " << i;
    }
    // g5000.v is one past the last entry; a similar name such as g500.v must not answer for it.
    icu::UnicodeString missing;
    EXPECT_FALSE(config->getString(u("g" + std::to_string(kEntries) + ".v"), false, missing).ok());
  }
}

// The file itself would load, so a refusal can only come from the arguments. Each call changes one
// argument and leaves the other at its accepted value, which ties each message to its cause.
TEST_F(ConfigurationObjectTest, LoadArgumentsAreChecked) {
  auto config = configuration("T");
  const std::string path = dir_.write("good.xml", kLookupDocument);
  const QSKResult_22_9 badFlags = load(*config, path, 1, 2);
  EXPECT_EQ(badFlags.status(), kBadLoadArgument);
  EXPECT_EQ(badFlags.toString(0, 0), "cannot load " + path + ": flags must be 0, not 1");
  const QSKResult_22_9 badSyntax = load(*config, path, 0, 1);
  EXPECT_EQ(badSyntax.toString(0, 0), "cannot load " + path + ": syntax must be 2 (XML), not 1");
}

// One count runs across both configurations, and a failed load takes a number too: A gets 1, B's
// missing file 2, and A then 3.
TEST_F(ConfigurationObjectTest, GenerationCountsTheManagersLoads) {
  auto first = configuration("A");
  auto second = configuration("B");
  const std::string path = dir_.write("good.xml", kLookupDocument);
  ASSERT_TRUE(load(*first, path).ok());
  EXPECT_EQ(generation_, 1u);
  EXPECT_FALSE(load(*second, dir_.file("missing.xml")).ok());
  EXPECT_EQ(generation_, 2u);
  ASSERT_TRUE(load(*first, path).ok());
  EXPECT_EQ(generation_, 3u);
}

TEST_F(ConfigurationObjectTest, FailedLoadLeavesTheConfigurationEmpty) {
  auto config = configuration("T");
  ASSERT_TRUE(load(*config, dir_.write("good.xml", kLookupDocument)).ok());
  // Without this check the empty listing after the failed load would prove nothing.
  ASSERT_FALSE(names(*config).empty());
  EXPECT_FALSE(load(*config, dir_.write("bad.xml", "<c><a typ=\"1\"/></c>")).ok());
  EXPECT_TRUE(names(*config).empty());
  icu::UnicodeString value;
  // The status is the same as for a name the file never had, so only the result of the load itself
  // tells the two cases apart.
  EXPECT_EQ(config->getString(u("word"), false, value).status(), kNoEntry);

  // Filled again from the file written above, so that there is something to lose when flags 3 is
  // refused. A load that fails on its arguments empties the configuration just as one that fails
  // in the document.
  ASSERT_TRUE(load(*config, dir_.file("good.xml")).ok());
  EXPECT_FALSE(load(*config, dir_.file("good.xml"), 3).ok());
  EXPECT_TRUE(names(*config).empty());
}

TEST_F(ConfigurationObjectTest, OnlyRegularFilesAreRead) {
  const QSK::Testing::PlatformFacts& platform = QSK::Testing::platformFacts();
  const std::string fifo = dir_.file("fifo.xml");
  // Where the platform has no FIFOs the path stays unused, as its row is skipped below.
  if (platform.hasFifos) {
    ASSERT_EQ(QSK::Testing::runProcess({"/usr/bin/mkfifo", fifo}).exitCode, 0) << fifo;
  }
  // Not static, unlike the tables of the other tests: rows hold paths made from dir_, and a static
  // table would keep those of its first run when the test is repeated.
  const struct {
    const char* name;
    std::string path;
    std::string reason;
    bool isFifo;
  } cases[] = {
      {"missing", dir_.file("missing.xml"), platform.missingFileText, false},
      {"directory", dir_.makeDir("dir.xml"), "is a directory", false},
      // Opening a FIFO without a writer would block; it is refused at once.
      {"FIFO", fifo, "is not a regular file", true},
      {"device", platform.nullDevice, "is not a regular file", false},
  };
  auto config = configuration("T");
  for (const auto& c : cases) {
    // Windows has no FIFOs in its file system.
    if (c.isFifo && !platform.hasFifos) continue;
    const QSKResult_22_9 result = load(*config, c.path);
    EXPECT_EQ(result.status(), kFileRefused) << c.name;
    EXPECT_EQ(result.toString(0, 0), c.path + ": " + c.reason) << c.name;
  }
}

// Adds the source interface of a configuration to the fixture. The helpers turn positions and
// failures into short texts such as 2:3, which the tables can compare directly.
class LeafPositionTest : public ConfigurationObjectTest {
 protected:
  // The reference owns nothing, so `config` must keep the object alive for as long as it is used.
  static QSKIConfigurationSourceInterface& source(
      const QSKSmartPointer<QSKIConfigurationInterface>& config) {
    return *narrow<QSKIConfigurationSourceInterface>(config);
  }
  // The order matters: positions are made during the load, so a load that was not asked for them
  // beforehand has none to give.
  QSKResult_22_9 keptLoad(const QSKSmartPointer<QSKIConfigurationInterface>& config,
                          const std::string& path) {
    source(config).keepPositions(true);
    return load(*config, path);
  }
  static std::string text(const QSKConfigLeafPosition& at) {
    return std::to_string(at.line) + ":" + std::to_string(at.column) + (at.holdsValue ? "" : "!");
  }
  // The positions of `name` as "line:column" texts, an empty leaf marked "!".
  static std::vector<std::string> positions(
      const QSKSmartPointer<QSKIConfigurationInterface>& config, const std::string& name,
      std::int32_t& status) {
    // The status is handed out next to the texts, since an empty list alone does not say whether
    // the entry is missing (kNoEntry) or no positions were kept (kNoPositions).
    QSKSequence<QSKConfigLeafPosition> found;
    status = source(config).getLeafPositions(u(name), found).status();
    std::vector<std::string> texts;
    for (const QSKConfigLeafPosition& at : found) texts.push_back(text(at));
    return texts;
  }
  // The position of value `value` of `name`, or the status of the failure.
  static std::string position(const QSKSmartPointer<QSKIConfigurationInterface>& config,
                              const std::string& name, std::int64_t value) {
    // A failure becomes a text too, "status 4" for a missing entry, so that one comparison covers
    // both outcomes.
    QSKConfigLeafPosition at;
    const QSKResult_22_9 found = source(config).getLeafPosition(u(name), value, at);
    return found.ok() ? text(at) : "status " + std::to_string(found.status());
  }
};

TEST_F(LeafPositionTest, EachLeafIsFoundAtItsStartTag) {
  // A byte-order mark, CR LF and lone CR line ends, characters of several
  // bytes before a tag, leaves sharing a line, named components and empty
  // list leaves, one of them before the values of its entry.
  const std::string xml =
      "\xEF\xBB\xBF<c>\r\n"
      "  <a>1</a><b>2</b>\r"
      "\t<g name=\"x.y\"><v>3</v></g>\n"
      "  <!-- \xC3\xA4\xE2\x82\xAC --><l>p</l>\n"
      "  <l>q</l><e list=\"true\"/>\n"
      "  <deep><er><leaf type=\"int\">\n4\n</leaf></er></deep>\n"
      "<m list=\"true\"/><m>r</m><m list=\"true\"/><m>s</m>\n"
      "</c>\n";
  static const struct {
    const char* name;
    std::vector<std::string> positions;
    std::int32_t status;
  } cases[] = {
      {"a", {"2:3"}, 0},
      {"b", {"2:11"}, 0},
      {"x.y.v", {"3:16"}, 0},
      {"l", {"4:14", "5:3"}, 0},
      {"e", {"5:11!"}, 0},
      {"deep.er.leaf", {"6:13"}, 0},
      {"m", {"9:1!", "9:17", "9:25!", "9:41"}, 0},
      {"missing", {}, kNoEntry},
      {"g", {}, kNoEntry},
  };
  // The same text in UTF-16 of either byte order has the same positions.
  const std::string text = xml.substr(3);  // behind the byte-order mark
  for (const std::string& form :
       {xml, utf16Bytes(text, true, true), utf16Bytes(text, false, true)}) {
    // A new object for each form, so that no position from the previous form can answer.
    auto config = configuration("T");
    ASSERT_TRUE(keptLoad(config, dir_.write("where.xml", form)).ok());
    for (const auto& c : cases) {
      std::int32_t status = -1;
      EXPECT_EQ(positions(config, c.name, status), c.positions) << c.name;
      EXPECT_EQ(status, c.status) << c.name;
      // Value by value: the n-th leaf with a value; the whole entry and a
      // value beyond the last at the first leaf.
      std::vector<std::string> values;
      // For m this leaves 9:17 and 9:41, the places of its values 0 and 1. Its two empty leaves
      // hold no value and so take no number.
      for (const std::string& at : c.positions) {
        if (!at.ends_with('!')) values.push_back(at);
      }
      for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(position(config, c.name, static_cast<std::int64_t>(i)), values[i]) << c.name;
      }
      // The fallback is the first leaf in document order, even an empty one: for m, the values -1
      // and 2 both give "9:1!". A missing entry gives its status text instead.
      const std::string first =
          c.positions.empty() ? "status " + std::to_string(c.status) : c.positions.front();
      EXPECT_EQ(position(config, c.name, -1), first) << c.name;
      EXPECT_EQ(position(config, c.name, static_cast<std::int64_t>(values.size())), first)
          << c.name;
    }
  }
}

TEST_F(LeafPositionTest, PositionsAreThoseOfTheBytesLoaded) {
  auto config = configuration("T");
  std::int32_t status = 0;
  EXPECT_TRUE(positions(config, "a", status).empty());
  EXPECT_EQ(status, kNoPositions) << "nothing loaded yet";

  const std::string first = dir_.write("first.xml", "<c>\n<a>1</a>\n</c>\n");
  ASSERT_TRUE(load(*config, first).ok());
  EXPECT_TRUE(positions(config, "a", status).empty());
  EXPECT_EQ(status, kNoPositions) << "a load that was not asked to keep them";

  ASSERT_TRUE(keptLoad(config, first).ok());
  EXPECT_EQ(positions(config, "a", status), std::vector<std::string>{"2:1"});
  // The file replaced by one of the same entries in another layout, as an
  // editor saves it: the positions stay those of what was loaded.
  dir_.write("first.xml", "<c>\n\n\n   <a>1</a></c>");
  // Parsing the file again at this point would give 4:4.
  EXPECT_EQ(positions(config, "a", status), std::vector<std::string>{"2:1"});

  // Another load answers for its own file.
  ASSERT_TRUE(keptLoad(config, dir_.write("second.xml", "<c><b/>\n\n   <a>1</a></c>")).ok());
  EXPECT_EQ(positions(config, "a", status), std::vector<std::string>{"3:4"});
  // A failed load leaves nothing to ask about.
  EXPECT_FALSE(keptLoad(config, dir_.write("bad.xml", "<c><a>")).ok());
  // Neither the failed file nor second.xml, loaded before it, answers: the status is kNoPositions,
  // not kNoEntry.
  EXPECT_TRUE(positions(config, "a", status).empty());
  EXPECT_EQ(status, kNoPositions);
}

TEST_F(LeafPositionTest, AFailedLoadKeepsWhereItsFaultIs) {
  const std::string bad = dir_.write("bad.xml", "<c>\n  <a>1</a>\n\t<b typ=\"int\">2</b>\n</c>\n");
  const std::string good = dir_.write("good.xml", "<c><a>1</a></c>");
  // The rows share one object, so their order matters: the success has to wipe the fault of the
  // row before it, and the last row, which fails without kept positions, must not show the 3:5 of
  // the third.
  static const struct {
    const char* name;
    bool keep;
    bool bad;  // else the good file
    const char* fault;
  } loads[] = {
      {"a fault, positions kept", true, true, "3:5"},
      {"a success after it", true, false, "0:0"},
      {"the fault again", true, true, "3:5"},
      {"the fault, positions not kept", false, true, "0:0"},
  };
  auto config = configuration("T");
  for (const auto& l : loads) {
    source(config).keepPositions(l.keep);
    const QSKResult_22_9 result = load(*config, l.bad ? bad : good);
    const QSKConfigLeafPosition fault = source(config).faultPosition();
    EXPECT_EQ(std::to_string(fault.line) + ":" + std::to_string(fault.column), l.fault) << l.name;
    // A fault is no leaf of an entry, so the flag stays false in all four rows.
    EXPECT_FALSE(fault.holdsValue) << l.name;
    // The numbers are those that the result's text gives.
    if (l.keep && l.bad) {
      EXPECT_EQ(result.toString(0, 0), bad + ":" + l.fault + ": unknown attribute \"typ\"");
    }
  }
}

class SizeLimitTest : public ConfigurationObjectTest {
 protected:
  // Set in the constructor, which runs before SetUp and the test body. ConfigurationSettings keeps
  // its limit in a const member, so the limit cannot be changed once the settings exist.
  SizeLimitTest() { options_.maxConfigurationFileBytes = 64; }
};

TEST_F(SizeLimitTest, FilesAboveTheLimitAreRefused) {
  // The elements around the letters take 14 bytes, so 50 and 51 letters make files of 64 and 65
  // bytes: the largest that loads under a limit of 64 and the smallest that does not.
  const std::string atLimit = dir_.write("64.xml", "<c><a>" + std::string(50, 'x') + "</a></c>");
  const std::string above = dir_.write("65.xml", "<c><a>" + std::string(51, 'x') + "</a></c>");
  // The environment wins in both directions. At 10 even the smaller file is refused, 0 does not
  // mean unlimited, 065 is read as decimal 65, and an empty value counts as not set.
  static const struct {
    const char* name;
    const char* environment;  // QSKConfigMaxFileBytes; null: not set
    bool atLimitLoads;
    bool aboveLoads;
    const char* limit;  // in the refusal of the larger file
  } cases[] = {
      {"configured limit", nullptr, true, false, "64"},
      {"raised by the environment", "65", true, true, ""},
      {"lowered by the environment", "10", false, false, "10"},
      {"zero is a limit", "0", false, false, "0"},
      {"leading zeros", "065", true, true, ""},
      {"empty: not set", "", true, false, "64"},
  };
  auto config = configuration("T");
  for (const auto& c : cases) {
    // A value set by an earlier row would otherwise stay in force; a null environment relies on
    // finding nothing set.
    clearQSKEnv_22_9();
    if (c.environment != nullptr) setQSKEnvValue_22_9(kMaxFileBytesKey, c.environment);
    EXPECT_EQ(load(*config, atLimit).ok(), c.atLimitLoads) << c.name;
    const QSKResult_22_9 result = load(*config, above);
    EXPECT_EQ(result.ok(), c.aboveLoads) << c.name;
    if (!c.aboveLoads) {
      // The refusal names the limit in force: the row lowered to 10 shows 10, not the configured
      // 64.
      EXPECT_EQ(result.toString(0, 0), above + ": the file has 65 bytes, more than the limit of " +
                                           c.limit + " bytes (QSKConfigMaxFileBytes)")
          << c.name;
    }
  }
}

// A limit that is not a decimal byte count is the operator's mistake: the
// load is refused, naming the setting and its value, and never falls back on
// the configured limit.
TEST_F(SizeLimitTest, ALimitThatIsNoDecimalByteCountRefusesTheLoad) {
  // At 15 bytes the file is well below the configured 64, so its size cannot be what refuses it.
  const std::string small = dir_.write("small.xml", "<c><a>x</a></c>");
  auto config = configuration("T");
  // The whole value has to be digits: a sign, a blank at either end, a unit, an exponent or a
  // hexadecimal prefix spoils it. The last value is 2^64, one more than the largest count, which
  // is accepted below.
  for (const char* value : {"10MB", "100 ", " 100", "-1", "+5", "abc", "1e3", "0x40", "12abc",
                            "99999999999999999999", "18446744073709551616"}) {
    clearQSKEnv_22_9();
    setQSKEnvValue_22_9(kMaxFileBytesKey, value);
    const QSKResult_22_9 result = load(*config, small);
    EXPECT_EQ(result.code(), kBadSetting) << value;
    EXPECT_EQ(result.toString(0, 0), "cannot load " + small +
                                         ": the setting QSKConfigMaxFileBytes is \"" + value +
                                         "\", not a decimal byte count")
        << value;
  }
  // The largest count is a limit.
  setQSKEnvValue_22_9(kMaxFileBytesKey, "18446744073709551615");
  EXPECT_TRUE(load(*config, small).ok());
  clearQSKEnv_22_9();
}

}  // namespace
}  // namespace QSK::Services::detail
