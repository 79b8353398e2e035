/*
 * Exercises the table through its public calls, each test with a table of its own. The first feeds
 * short lists with repeats and checks identity, count and byte order; the second adds enough names
 * to force several chunks and many index growths while holding pointers to the records; the third
 * follows the defaults of a new record and the replacing of a description.
 */
#include "framework/remoting/dfw/config/node_class_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace QSK::Framework::Remoting {
namespace {

std::vector<std::string> names_in_order(const NodeClassTable& table) {
  std::vector<std::string> names;
  for (const CollectedNodeClass* node_class : table.in_name_order()) {
    // Built from pointer and size, so a name with a zero byte inside arrives whole.
    names.emplace_back(node_class->name());
  }
  return names;
}

TEST(NodeClassTableTest, FindsANameGivenAgainAndOrdersByBytes) {
  const std::string prefix(40, 'n');  // beyond any short-string buffer
  // `given` is the order of insertion, repeats included; `ordered` lists each distinct name once.
  // Names with a zero byte need an explicit length, or the literal would end at it.
  static const struct {
    const char* name;
    std::vector<std::string> given;
    std::vector<std::string> ordered;
  } cases[] = {
      {"apart from each other", {"b", "a", "b", "c", "a"}, {"a", "b", "c"}},
      {"differing only late",
       {prefix + "x2", prefix + "x1", prefix + "x2", prefix, prefix + "x1"},
       {prefix, prefix + "x1", prefix + "x2"}},
      {"alike in the first eight bytes",
       {"abcdefgh2", "abcdefgh", "abcdefgh10", "abcdefg", "abcdefgi"},
       {"abcdefg", "abcdefgh", "abcdefgh10", "abcdefgh2", "abcdefgi"}},
      {"a zero byte is not the end of a name",
       {std::string("ab\0", 3), "ab", std::string("a\0b", 3)},
       {std::string("a\0b", 3), "ab", std::string("ab\0", 3)}},
      {"prefixes first, the empty name before all",
       {"abc", "ab", "", "a", "ab"},
       {"", "a", "ab", "abc"}},
      {"capitals before small letters before bytes above 0x7f",
       {"\xc3\xa9t\xc3\xa9", "zeta", "Zeta", "alpha", "Alpha"},
       {"Alpha", "Zeta", "alpha", "zeta", "\xc3\xa9t\xc3\xa9"}},
  };
  for (const auto& c : cases) {
    NodeClassTable table(64);
    std::map<std::string, const CollectedNodeClass*> first_seen;
    for (const std::string& name : c.given) {
      const CollectedNodeClass& found = table.find_or_add(name);
      EXPECT_EQ(found.name(), name) << c.name;
      // try_emplace keeps the address from the first sighting, so a repeat that got a second
      // record would fail the next check.
      const CollectedNodeClass* first = first_seen.try_emplace(name, &found).first->second;
      EXPECT_EQ(first, &found) << c.name << ": " << name;
    }
    EXPECT_EQ(table.size(), c.ordered.size()) << c.name;
    EXPECT_EQ(names_in_order(table), c.ordered) << c.name;
  }
}

// 5000 records take five chunks of 1024, and the index doubles from 16 slots to 16384, since 2 *
// 5000 exceeds 8192.
TEST(NodeClassTableTest, RecordsStayWhereTheyAreWhileTheTableGrows) {
  NodeClassTable table(7);
  std::vector<std::string> names;
  std::vector<CollectedNodeClass*> records;
  for (int i = 0; i < 5000; ++i) {
    names.push_back("node_classes_of_building_" + std::to_string(i % 7) + "_" + std::to_string(i));
  }
  // Each name prepared while the table was empty, and added after it grew.
  std::vector<std::uint64_t> prepared;
  for (const std::string& name : names) prepared.push_back(table.prepare(name));
  for (int i = 0; i < 5000; ++i) {
    CollectedNodeClass& added = table.find_or_add(names[i], prepared[i]);
    // Adding to the initial limit marks each record: number 4999 must later read 7 + 4999 = 5006,
    // which shows both that the limit was set and that the record kept its contents.
    added.max_processes += i;
    records.push_back(&added);
  }
  ASSERT_EQ(table.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Hashes the name afresh, so this also checks that a value prepared on the empty table led to
    // the same slot.
    CollectedNodeClass& found = table.find_or_add(names[i]);
    ASSERT_EQ(&found, records[i]) << names[i];
    EXPECT_EQ(found.name(), names[i]);
    EXPECT_EQ(found.max_processes, 7 + static_cast<int>(i)) << names[i];
  }
  // Unchanged, so the second pass found every name and added none.
  EXPECT_EQ(table.size(), names.size());
  const std::vector<const CollectedNodeClass*> ordered = table.in_name_order();
  ASSERT_EQ(ordered.size(), names.size());
  for (std::size_t i = 1; i < ordered.size(); ++i) {
    // Strictly less, so a name listed twice would fail as well as a wrong order.
    EXPECT_LT(ordered[i - 1]->name(), ordered[i]->name()) << i;
  }
}

TEST(NodeClassTableTest, ANewNodeClassHasTheDefaultsAndTheLastDescriptionWins) {
  NodeClassTable table(64);
  CollectedNodeClass& fresh = table.find_or_add("fresh");
  EXPECT_EQ(fresh.max_processes, 64);
  EXPECT_FALSE(fresh.has_description());
  EXPECT_EQ(fresh.limit_setter, CollectedNodeClass::kNoSetter);
  EXPECT_EQ(fresh.description_setter, CollectedNodeClass::kNoSetter);

  CollectedNodeClass& described = table.find_or_add("described");
  std::string text = "first";
  table.set_description(described, text);
  text = "overwritten by the caller";  // the table keeps a copy of its own
  EXPECT_EQ(described.description(), "first");
  table.set_description(described, "second");
  EXPECT_EQ(described.description(), "second");
  // An empty text has no bytes to store, so only the flag tells it from a description never set.
  table.set_description(described, "");
  EXPECT_TRUE(described.has_description());  // the empty text replaces the default too
  EXPECT_EQ(described.description(), "");
  EXPECT_FALSE(fresh.has_description());
}

}  // namespace
}  // namespace QSK::Framework::Remoting
