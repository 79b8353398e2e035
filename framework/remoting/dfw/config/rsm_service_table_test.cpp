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

TEST(RsmServiceTableTest, FinishHandsOverEachNameThisUpdateSetSeveralTimes) {
  static const struct {
    const char* name;
    std::vector<Set> earlier;  // an update before
    std::vector<Set> sets;
    std::vector<std::string> runs;  // "name@order,order..." in the order handed over
    std::vector<std::string> table;
  } cases[] = {
      {"no name twice",
       {},
       {{"svcB", "local"}, {"svcA", "local"}},
       {},
       {"svcA:local", "svcB:local"}},
      {"runs in name order, each in the order of setting",
       {},
       {{"svcB", "local"},
        {"svcA", "local"},
        {"svcB", "remote"},
        {"svcA", "client"},
        {"svcA", "remote"}},
       {"svcA@1,3,4", "svcB@0,2"},
       {"svcA:remote", "svcB:remote"}},
      {"a name of an earlier update is set once in this one",
       {{"svcA", "local"}, {"svcB", "local"}},
       {{"svcA", "remote"}, {"svcC", "remote"}},
       {},
       {"svcA:remote", "svcB:local", "svcC:remote"}},
      {"names alike in their first sixteen bytes",
       {},
       {{"service_name_long_1", "local"},
        {"service_name_long_2", "local"},
        {"service_name_long_1", "remote"}},
       {"service_name_long_1@0,2"},
       {"service_name_long_1:remote", "service_name_long_2:local"}},
  };
  for (const auto& c : cases) {
    RSMServiceTable table;
    set_all(table, c.earlier);
    std::vector<std::string> runs;
    {
      RSMServiceTable::Update update(table);
      for (const Set& set : c.sets) update.set(set.name, update.placement(set.kernel, "", ""));
      update.finish(
          [&runs](const RSMServiceTable::Entry* first, const RSMServiceTable::Entry* last) {
            std::string run = first->name + "@";
            for (const RSMServiceTable::Entry* at = first; at != last; ++at) {
              EXPECT_EQ(at->name, first->name);
              run += (at == first ? "" : ",") + std::to_string(at->order);
            }
            runs.push_back(run);
          });
      EXPECT_EQ(listed(table), c.table) << c.name << ": merged by finish";
    }
    EXPECT_EQ(runs, c.runs) << c.name;
    EXPECT_EQ(listed(table), c.table) << c.name << ": unchanged by the end of the update";
  }
}

TEST(RsmServiceTableTest, WhatFinishHandsOverMayThrowAndTheNamesAreStillMerged) {
  RSMServiceTable table;
  try {
    RSMServiceTable::Update update(table);
    update.set("svcA", update.placement("local", "", ""));
    update.set("svcA", update.placement("remote", "", ""));
    update.finish([](const RSMServiceTable::Entry*, const RSMServiceTable::Entry*) {
      throw std::runtime_error("half-way");
    });
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(listed(table), (std::vector<std::string>{"svcA:remote"}));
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
