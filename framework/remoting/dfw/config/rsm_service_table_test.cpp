#include "framework/remoting/dfw/config/rsm_service_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace QSK::Framework::Remoting {
namespace {

struct Set {
  std::string name;
  std::string kernel;
};

// The table as "name:kernel" texts, in its order.
std::vector<std::string> listed(const RSMServiceTable& table) {
  std::vector<std::string> texts;
  for (const RSMServiceTable::Entry& entry : table) {
    texts.push_back(entry.name + ":" + table.placement(entry).kernel);
  }
  return texts;
}

void set_all(RSMServiceTable& table, const std::vector<Set>& sets) {
  RSMServiceTable::Update update(table);
  for (const Set& set : sets) update.set(set.name, update.placement(set.kernel, "", ""));
}

TEST(RsmServiceTableTest, UpdatesMergeInNameOrderAndTheLatestPlacementWins) {
  static const struct {
    const char* name;
    std::vector<std::vector<Set>> updates;
    std::vector<std::string> table;
  } cases[] = {
      {"none", {}, {}},
      {"an empty update", {{}}, {}},
      {"byte order, a prefix first",
       {{{"svcB", "local"}, {"svc", "local"}, {"svcA", "local"}, {"Svc", "local"}}},
       {"Svc:local", "svc:local", "svcA:local", "svcB:local"}},
      {"a name set twice in one update",
       {{{"svcA", "local"}, {"svcB", "local"}, {"svcA", "remote"}, {"svcA", "client"}}},
       {"svcA:client", "svcB:local"}},
      {"a later update keeps the earlier names and overrides its own",
       {{{"svcA", "local"}, {"svcB", "local"}}, {{"svcA", "remote"}, {"svcC", "remote"}}},
       {"svcA:remote", "svcB:local", "svcC:remote"}},
      {"a name given in three updates",
       {{{"svcA", "local"}}, {{"svcA", "remote"}, {"svcA", "client"}}, {{"svcB", "local"}}},
       {"svcA:client", "svcB:local"}},
  };
  for (const auto& c : cases) {
    RSMServiceTable table;
    for (const auto& update : c.updates) set_all(table, update);
    EXPECT_EQ(listed(table), c.table) << c.name;
    EXPECT_EQ(table.size(), c.table.size()) << c.name;
  }
}

TEST(RsmServiceTableTest, AgreesWithAnOrderedMapOnManyNames) {
  // Names that share their first eight bytes or end inside them, blanks and
  // bytes above 0x7F included, set again within and across updates.
  std::mt19937 random(7);
  const std::vector<std::string> stems = {
      "", "svc", "svc_long_prefix_", "svc_long_prefiy", "\xC3\xA9t\xC3\xA9", " lead", "a"};
  RSMServiceTable table;
  std::map<std::string, std::string> expected;
  for (int update = 0; update < 3; ++update) {
    std::vector<Set> sets;
    for (int i = 0; i < 3000; ++i) {
      const std::string name = stems[random() % stems.size()] + std::to_string(random() % 1500);
      const std::string kernel = "k" + std::to_string(update) + "_" + std::to_string(i);
      sets.push_back({name, kernel});
      expected[name] = kernel;
    }
    set_all(table, sets);
  }
  std::vector<std::string> model;
  for (const auto& [name, kernel] : expected) model.push_back(name + ":" + kernel);
  EXPECT_EQ(listed(table), model);
}

TEST(RsmServiceTableTest, AnUpdateLeftByAnExceptionKeepsWhatItSet) {
  RSMServiceTable table;
  set_all(table, {{"svcB", "local"}});
  try {
    RSMServiceTable::Update update(table);
    update.set("svcC", update.placement("remote", "", ""));
    update.set("svcB", update.placement("client", "", ""));
    EXPECT_EQ(table.size(), 1u) << "pending names are not listed yet";
    throw std::runtime_error("half-way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(listed(table), (std::vector<std::string>{"svcB:client", "svcC:remote"}));
}

TEST(RsmServiceTableTest, PlacementsAreKeptOnceAndFoundByName) {
  RSMServiceTable table;
  {
    RSMServiceTable::Update update(table);
    const std::uint32_t core = update.placement("remote", "core", "big");
    EXPECT_EQ(update.placement("remote", "core", "big"), core);
    const std::uint32_t family_only = update.placement("remote", "core", "");
    EXPECT_NE(family_only, core);
    EXPECT_NE(update.placement("remote", "", "core"), family_only)
        << "the three texts are kept apart";
    update.set("svcA", core);
  }
  const RSMServiceTable::Entry* found = table.find("svcA");
  ASSERT_NE(found, nullptr);
  ServiceAttributes expected;
  expected.kernel = "remote";
  expected.family = "core";
  expected.nodeClass = "big";
  EXPECT_EQ(table.attributes(*found), expected);
  EXPECT_EQ(table.find("svc"), nullptr);
  EXPECT_EQ(table.find("svcA "), nullptr);
}

}  // namespace
}  // namespace QSK::Framework::Remoting
