// The configuration content's own hash index, and integer texts.
#include "configuration_content.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace QSK::Services::detail {
namespace {

using Content = ConfigurationContent;

// Names that differ from each other in one character, in length only, or
// nowhere but at their end; enough of them to grow the index many times.
std::vector<std::string> manyNames(std::size_t count) {
  std::vector<std::string> names{"", "a", "a.", ".a", "aa"};
  // The fixed names take indices 0 to 4, so "configuration.entry.<i>" lands at index i + 5; with a
  // count of 20000 the last one is "configuration.entry.19994" at 19999. A count below five still
  // returns the five fixed names.
  for (std::size_t i = 0; names.size() < count; ++i) {
    names.push_back("configuration.entry." + std::to_string(i));
  }
  return names;
}

// Each case goes through the same steps on a fresh content: add every name, add them all again,
// look them up before and after finishLoad, then try to add one more. An entry's index is its
// place in the order of adding, so the position in `names` serves as the expected answer
// throughout.
TEST(ConfigurationContentTest, TheIndexFindsEveryNameAndNoOtherWhileItGrowsAndOnceFinished) {
  const std::vector<std::string> names = manyNames(20000);
  static const struct {
    const char* name;
    std::size_t reserved;
  } cases[] = {{"grown from empty", 0}, {"reserved too small", 100}, {"reserved", 20000}};
  for (const auto& c : cases) {
    Content content;
    // The first case makes no reserve call at all, and the second reserves 100 for 20000 names, so
    // in both the content has to grow beyond what it was told to expect.
    if (c.reserved > 0) content.reserve(c.reserved);
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Set to the opposite of what the call must report, here and in the second round, so a call
      // that leaves the flag untouched fails the test.
      bool created = false;
      ASSERT_EQ(content.findOrAdd(names[i], QSK::Framework::kConfigTypeString, created), i)
          << c.name << ": " << names[i];
      ASSERT_TRUE(created) << c.name << ": " << names[i];
    }
    ASSERT_EQ(content.entryCount(), names.size()) << c.name;
    for (std::size_t i = 0; i < names.size(); ++i) {
      bool created = true;
      // The second round asks for the same names with another type: it must get the old index back
      // and must not retype the entry.
      ASSERT_EQ(content.findOrAdd(names[i], QSK::Framework::kConfigTypeInt64, created), i)
          << c.name;
      ASSERT_FALSE(created) << c.name;
      // The entry keeps the type it was made with.
      ASSERT_EQ(content.entry(i).type, QSK::Framework::kConfigTypeString) << c.name;
    }
    // One content serves both passes, because finishLoad cannot be undone: the first pass looks
    // names up while adding is still possible, the second after the load was closed.
    for (const bool finished : {false, true}) {
      if (finished) content.finishLoad();
      const std::string state = std::string(c.name) + (finished ? ", finished" : ", filling");
      for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(content.find(names[i]), i) << state << ": " << names[i];
        ASSERT_EQ(content.nameOf(i), names[i]) << state;
      }
      // Near misses of names that exist: one character longer ("a.."), the shared prefix alone, a
      // number with an extra zero ("00" beside "0"), and a difference in case only.
      for (const std::string& absent :
           {std::string("b"), std::string("a.."), std::string("configuration.entry."),
            std::string("configuration.entry.19995x"), std::string("configuration.entry.00"),
            std::string("Configuration.entry.1")}) {
        EXPECT_EQ(content.find(absent), Content::kNone) << state << ": " << absent;
      }
      EXPECT_EQ(content.entryCount(), names.size()) << state << ": find adds nothing";
    }
    bool created = false;
    // After finishLoad a new name is refused with an exception instead of being added, so all
    // entries have to be made before that call.
    EXPECT_THROW(content.findOrAdd("late", QSK::Framework::kConfigTypeString, created),
                 std::logic_error)
        << c.name;
  }
}

// Covers a content without entries both before and after finishLoad. The empty name is looked up
// too, since it is a legal name elsewhere and must not be reported as found here.
TEST(ConfigurationContentTest, AnEmptyContentFindsNothing) {
  Content never;
  Content finished;
  finished.finishLoad();
  for (const Content* content : {&never, &finished}) {
    EXPECT_EQ(content->find(""), Content::kNone);
    // With no entries even the hint 0 points past the end, so it must not be taken as an index to
    // read.
    EXPECT_EQ(content->find("a", 0), Content::kNone);
    EXPECT_EQ(content->entryCount(), 0u);
  }
}

// No lookup happens on the main thread before the others start, so whatever a first lookup does is
// done by several threads at once.
TEST(ConfigurationContentTest, FirstLookupsFromSeveralThreadsAtOnceFindEveryName) {
  const std::vector<std::string> names = manyNames(20000);
  Content content;
  for (const std::string& name : names) {
    bool created = false;
    content.findOrAdd(name, QSK::Framework::kConfigTypeString, created);
  }
  // Loading ends before any thread is created. From there on the threads only call find on the
  // content, which is the concurrent use under test.
  content.finishLoad();
  constexpr std::size_t kThreads = 8;
  // One counter per thread: each thread writes its own element only, so the counters need neither
  // a lock nor atomics.
  std::vector<std::size_t> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    // Each thread starts somewhere else and looks up one absent name too.
    threads.emplace_back([&, t] {
      for (std::size_t i = 0; i < names.size(); ++i) {
        // Thread t begins 2503 names further on than thread t - 1 and wraps at the end, so thread
        // 7 starts at 17521. Each thread still visits every name exactly once.
        const std::size_t at = (i + t * 2503) % names.size();
        if (content.find(names[at]) != at) ++wrong[t];
      }
      if (content.find("absent." + std::to_string(t)) != Content::kNone) ++wrong[t];
    });
  }
  // The counters may be read only after the joins, which also make the threads' writes visible
  // here.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<std::size_t>(kThreads, 0));
}

// The entries get the indices 0 to 3 in the order added. The second argument of find is only a
// guess at where the name is: a wrong or impossible one may cost time but must not change the
// result.
TEST(ConfigurationContentTest, AHintNeverChangesTheAnswer) {
  Content content;
  bool created = false;
  for (const char* name : {"x.a", "x.b", "x.c", "y"}) {
    content.findOrAdd(name, QSK::Framework::kConfigTypeString, created);
  }
  content.finishLoad();
  // The labels describe each hint as seen from "x.b", which is entry 1. The same hints are then
  // used for the other names, so "x.a" and "y" are tried with good and bad ones as well.
  static const struct {
    const char* name;
    std::size_t near;
  } hints[] = {{"none", Content::kNone},  {"the entry itself", 1}, {"the one before", 0},
               {"the one behind", 2},     {"the last", 3},         {"past the end", 4},
               {"far past the end", 1000}};
  for (const auto& hint : hints) {
    EXPECT_EQ(content.find("x.b", hint.near), 1u) << hint.name;
    EXPECT_EQ(content.find("x.a", hint.near), 0u) << hint.name;
    EXPECT_EQ(content.find("y", hint.near), 3u) << hint.name;
    // "x" is the beginning of three names but no entry itself, so a hint that leads to one of them
    // must not let a partial match through.
    EXPECT_EQ(content.find("x", hint.near), Content::kNone) << hint.name;
  }
}

// A name ends where the next entry's begins, unless that one went to
// another block: names that fill a block exactly, end just short of it,
// are empty at its end or need a block of their own must all come back.
TEST(ConfigurationContentTest, NamesComeBackWholeAcrossNameBlocks) {
  // The lengths below are worked out from this number. With blocks of another size the names would
  // still have to come back whole, but the cases need no longer meet the block edges they are
  // named after.
  constexpr std::size_t kBlock = std::size_t{64} * 1024;
  // Lengths of names added in turn; a 0 is an empty name.
  // Lengths of names added in turn; each name but the empty one starts
  // with its number.
  static const struct {
    const char* name;
    // After a first name of kBlock - 10 bytes, 10 bytes are left: a second name of 9 stays just
    // short of the end and one of 10 reaches it exactly. The 30000 names of 11 bytes make 330000
    // bytes, a little over five blocks.
    std::vector<std::size_t> lengths;
  } cases[] = {
      {"a name that just fits the rest of a block", {kBlock - 10, 9, 5}},
      {"a name as long as the rest of a block", {kBlock - 10, 10, 3}},
      {"an empty name in the last byte of a block", {kBlock - 1, 0, 4}},
      {"an empty name after a full block", {kBlock, 0, 4}},
      {"an empty name first", {0, 5, 6}},
      {"a name longer than a block", {7, 3 * kBlock + 5, 0, 7}},
      {"two long names in a row", {2 * kBlock, 2 * kBlock + 1}},
      {"many short names", std::vector<std::size_t>(30000, 11)},
  };
  for (const auto& c : cases) {
    Content content;
    std::vector<std::string> names;
    for (const std::size_t length : c.lengths) {
      // The leading number keeps names of equal length apart. Two equal names would share one
      // entry, and the index check below would fail; for the same reason a case may hold only one
      // empty name.
      std::string name = length == 0 ? std::string() : std::to_string(names.size());
      name.resize(length, '.');
      bool created = false;
      // The name is stored in `names` only after this check, so names.size() is still the index
      // the new entry must get.
      ASSERT_EQ(content.findOrAdd(name, QSK::Framework::kConfigTypeString, created), names.size())
          << c.name << ": name " << names.size();
      names.push_back(std::move(name));
    }
    content.finishLoad();
    ASSERT_EQ(content.entryCount(), names.size()) << c.name;
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(content.nameOf(i), names[i]) << c.name << ": name " << i;
      EXPECT_EQ(content.find(names[i]), i) << c.name << ": name " << i;
    }
  }
}

// Values added to entries in turn: the values of an entry follow each other
// in the value text unless another entry's value came between; the first
// such value makes the content keep every entry's last value, earlier
// entries included.
TEST(ConfigurationContentTest, ValuesKeepTheirEntryAndDocumentOrder) {
  // One step of a load: a value offered to an entry, which is made on first mention. A step with a
  // null value still makes its entry, so an entry can end up with no values.
  struct Added {
    const char* entry;
    const char* value;  // null: a value taken back
  };
  static const struct {
    const char* name;
    // In "a list interrupted late", b2 is the first value that does not follow its entry's
    // previous one, as c1 and c2 came between. Entry a, complete until then, gets a3 later still
    // and must read a1, a2, a3.
    std::vector<Added> added;
  } cases[] = {
      {"adjacent values",
       {{"l", "1"}, {"l", ""}, {"l", "3"}, {"s", "only"}, {"n", nullptr}, {"t", "x"}}},
      {"a list interrupted at once",
       {{"l", "1"}, {"s", "only"}, {"l", ""}, {"n", nullptr}, {"l", "3"}}},
      {"a list interrupted late",
       {{"a", "a1"},
        {"a", "a2"},
        {"b", "b1"},
        {"c", "c1"},
        {"c", "c2"},
        {"b", "b2"},
        {"d", "d1"},
        {"d", "d2"},
        {"a", "a3"}}},
      {"entries made after the links",
       {{"a", "a1"},
        {"b", "b1"},
        {"a", "a2"},
        {"c", "c1"},
        {"c", "c2"},
        {"d", nullptr},
        {"c", "c3"},
        {"d", "d1"},
        {"b", "b2"}}},
      {"interleaved throughout", {{"x", "1"}, {"y", "2"}, {"x", "3"}, {"y", "4"}, {"x", "5"}}},
      {"empty values between jumps",
       {{"x", ""}, {"y", ""}, {"x", ""}, {"x", "x3"}, {"y", ""}, {"z", ""}, {"x", ""}}},
      {"a list begun by an entry made earlier",
       {{"a", nullptr}, {"b", "b1"}, {"a", "a1"}, {"a", "a2"}, {"b", "b2"}}},
  };
  for (const auto& c : cases) {
    Content content;
    std::vector<std::string> order;  // entry names in the order made
    // Indexed by entry number. This works because a row is added whenever an entry is created, and
    // entries are numbered in that order.
    std::vector<std::vector<std::string>> expected;
    for (const Added& added : c.added) {
      bool created = false;
      const std::size_t entry =
          content.findOrAdd(added.entry, QSK::Framework::kConfigTypeString, created);
      if (created) {
        order.emplace_back(added.entry);
        expected.emplace_back();
      }
      ASSERT_EQ(content.nameOf(entry), added.entry) << c.name;
      // A value is whatever was appended to the value text from `start` on. The position is read
      // afresh each turn, before appending, and is then passed either to addValue, which keeps the
      // text, or to discardValue, which takes it back.
      const std::size_t start = content.valueText().size();
      content.valueText() += added.value == nullptr ? "taken back" : added.value;
      if (added.value == nullptr) {
        content.discardValue(start);
      } else {
        content.addValue(entry, start);
        expected[entry].emplace_back(added.value);
      }
    }
    content.finishLoad();
    {
      const std::string state = c.name;
      ASSERT_EQ(content.entryCount(), order.size()) << state;
      for (std::size_t i = 0; i < order.size(); ++i) {
        // The entry is found by name instead of by its number, so the check also covers the way
        // from a name to its values.
        const Content::Entry& entry = content.entry(content.find(order[i]));
        std::vector<std::string> values;
        content.forEachValue(entry, [&](std::string_view v) { values.emplace_back(v); });
        EXPECT_EQ(values, expected[i]) << state << ": " << order[i];
        EXPECT_EQ(entry.valueCount, expected[i].size()) << state << ": " << order[i];
        EXPECT_EQ(entry.isList(), expected[i].size() > 1) << state << ": " << order[i];
        // firstValue gives an empty text both for an entry without values and for one whose first
        // value is empty; only valueCount tells them apart, which is why it is checked as well.
        EXPECT_EQ(content.firstValue(entry), expected[i].empty() ? "" : expected[i].front())
            << state << ": " << order[i];
      }
    }
  }
}

TEST(ConfigurationContentTest, AValueWithANulByteIsRefusedAndChangesNothing) {
  Content content;
  bool created = false;
  const std::size_t entry = content.findOrAdd("e", QSK::Framework::kConfigTypeString, created);
  content.valueText() += "first";
  content.addValue(entry, 0);
  const std::size_t start = content.valueText().size();
  // The length is given because a string built from the literal alone would end at the NUL and
  // hold just "a".
  content.valueText() += std::string("a\0b", 3);
  EXPECT_THROW(content.addValue(entry, start), std::invalid_argument);
  // The refused text is taken back as a caller would do it. Afterwards the entry must still have
  // its one earlier value.
  content.discardValue(start);
  content.finishLoad();
  EXPECT_EQ(content.entry(entry).valueCount, 1u);
  EXPECT_EQ(content.firstValue(content.entry(entry)), "first");
}

// Signs, leading zeros and surrounding XML blanks are accepted; numbers beyond 64 bits are told
// apart from texts that are no integer. The literal with the no-break space is split because
// "\xA0" followed directly by "1" would be read as one longer hex escape.
TEST(ConfigurationContentTest, IntegerTexts) {
  static const struct {
    const char* text;
    IntegerText kind;
    std::int64_t value;
  } cases[] = {
      {"0", IntegerText::kValid, 0},
      {"42", IntegerText::kValid, 42},
      {"-7", IntegerText::kValid, -7},
      {"+7", IntegerText::kValid, 7},
      {" \t\r\n12\n ", IntegerText::kValid, 12},
      {"007", IntegerText::kValid, 7},
      {"9223372036854775807", IntegerText::kValid, INT64_MAX},
      {"-9223372036854775808", IntegerText::kValid, INT64_MIN},
      {"9223372036854775808", IntegerText::kOutOfRange, 0},
      {"-9223372036854775809", IntegerText::kOutOfRange, 0},
      {"", IntegerText::kNotInteger, 0},
      {"  ", IntegerText::kNotInteger, 0},
      {"+", IntegerText::kNotInteger, 0},
      {"-", IntegerText::kNotInteger, 0},
      {"+-1", IntegerText::kNotInteger, 0},
      {"--1", IntegerText::kNotInteger, 0},
      {"1 2", IntegerText::kNotInteger, 0},
      {"12a", IntegerText::kNotInteger, 0},
      {"0x10", IntegerText::kNotInteger, 0},
      {"1.0", IntegerText::kNotInteger, 0},
      {"\xC2\xA0"
       "1",
       IntegerText::kNotInteger, 0},  // no-break space is no XML blank
      {"\v1", IntegerText::kNotInteger, 0},
  };
  for (const auto& c : cases) {
    // No case expects 99, so finding it unchanged shows that a refused text leaves the output
    // alone: "9223372036854775808", one above INT64_MAX, gives kOutOfRange and the value stays 99.
    std::int64_t value = 99;
    EXPECT_EQ(parseInteger(c.text, value), c.kind) << "[" << c.text << "]";
    EXPECT_EQ(value, c.kind == IntegerText::kValid ? c.value : 99) << "[" << c.text << "]";
  }
}

}  // namespace
}  // namespace QSK::Services::detail
