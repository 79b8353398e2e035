/*
 * Checks the name store and the service table built on it through their public calls. Most table
 * tests compare a flattened "name:kernel" list with a fixed expectation or with an ordered map
 * that gets the same settings. The order of scopes matters throughout: an Update has to end, or
 * its finish() return, before the table is read, since pending names are not listed until then.
 * Several tests therefore put the Update in an inner block, a helper or a try block.
 */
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
  // The loop runs from begin() to end(), which stops at the merged entries, so names still pending
  // in an open Update do not appear in the result.
  std::vector<std::string> texts;
  for (const RSMServiceTable::Entry& entry : table) {
    texts.push_back(std::string(table.name(entry)) + ":" + table.placement(entry).kernel);
  }
  return texts;
}

// The Update is local, so its destructor merges the names as this function returns and the caller
// can list the table at once. Only the kernel varies; family and node class stay empty.
void set_all(RSMServiceTable& table, const std::vector<Set>& sets) {
  RSMServiceTable::Update update(table);
  for (const Set& set : sets) update.set(set.name, update.placement(set.kernel, "", ""));
}

TEST(RsmNameStoreTest, NamesStayWhereTheyWereStored) {
  // Small names around ones that fill a page exactly, leave one byte of it,
  // span several pages or are empty: every view taken right after a name
  // was stored still shows it, at the same bytes, after all the others.
  static const struct {
    // The name only documents the case; the failure messages print the store position instead.
    const char* name;
    std::size_t size;
  } cases[] = {
      {"empty", 0},
      {"one byte", 1},
      {"longest one-byte length", 127},
      {"two-byte length", 128},
      {"a page less its length", 65533},
      {"a page and a byte", 65537},
      {"several pages", 200000},
      {"one byte again", 1},
  };
  RSMNameStore store;
  struct Stored {
    std::string text;
    std::uint32_t at;
    std::string_view view;
  };
  std::vector<Stored> stored;
  // The view is taken from the store, not from `text`, so neither moving the text nor growing
  // `stored` affects it. Only a store that moved its bytes could.
  const auto add = [&](std::string text) {
    const std::uint32_t at = store.add(text);
    stored.push_back({std::move(text), at, store.name(at)});
  };
  // The 1000 short names before each case put the large ones at a partly filled page. 65533 bytes
  // need a three-byte length, 65536 in all, so that name starts a new page and fills it, and the
  // short name after it must open another.
  for (int round = 0; round < 3; ++round) {
    for (const auto& c : cases) {
      for (int i = 0; i < 1000; ++i) add("svc" + std::to_string(round) + "_" + std::to_string(i));
      std::string text(c.size, 'a');
      for (std::size_t i = 0; i < c.size; ++i) text[i] = static_cast<char>('a' + i % 26);
      add(std::move(text));
    }
  }
  for (const Stored& s : stored) {
    ASSERT_EQ(s.view, s.text) << "stored at " << s.at;
    // Equal text alone would also pass if the name had been copied elsewhere; comparing the
    // addresses shows that it stayed in place.
    EXPECT_EQ(store.name(s.at).data(), s.view.data()) << "stored at " << s.at;
    // Seven bits of length go in a byte: 127 takes one, 128 takes two and 16384 takes three. Three
    // bytes reach 2097151, enough for the longest name here, 200000.
    const std::size_t length_bytes = s.text.size() < 128 ? 1 : s.text.size() < 16384 ? 2 : 3;
    EXPECT_EQ(store.stored_size(s.at), length_bytes + s.text.size()) << "stored at " << s.at;
  }
  // A lower bound only: the sum leaves out the length bytes, the short names and the unused ends
  // of pages, which size() also spans.
  EXPECT_GE(store.size(), 3 * (65533 + 65537 + 200000 + 128 + 127)) << "every byte is counted";
}

TEST(RsmServiceTableTest, UpdatesMergeInNameOrderAndTheLatestPlacementWins) {
  static const struct {
    const char* name;
    // One inner list for each update, in the order of setting. The names made only of 'x' agree in
    // their first sixteen bytes, so sorting them needs the full comparison, where the shorter one
    // comes first.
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
      {"names whose lengths take one, two and three bytes to store",
       {{{std::string(16384, 'x'), "local"},
         {std::string(127, 'x'), "local"},
         {std::string(128, 'x'), "local"},
         {"", "local"}},
        {{std::string(16383, 'x'), "remote"}, {std::string(128, 'x'), "remote"}}},
       {":local", std::string(127, 'x') + ":local", std::string(128, 'x') + ":remote",
        std::string(16383, 'x') + ":remote", std::string(16384, 'x') + ":local"}},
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
  // "svc_long_prefix_" is exactly sixteen bytes, so its names differ only beyond the sort keys.
  // "svc_long_prefiy" parts from it at the fifteenth byte, in the second key. The bytes above 0x7F
  // must compare as unsigned to sort after ASCII, as they do in std::string.
  const std::vector<std::string> stems = {
      "", "svc", "svc_long_prefix_", "svc_long_prefiy", "\xC3\xA9t\xC3\xA9", " lead", "a"};
  RSMServiceTable table;
  std::map<std::string, std::string> expected;
  for (int update = 0; update < 3; ++update) {
    // 3000 draws from at most 10500 names make repeats likely, both inside one update and between
    // updates.
    std::vector<Set> sets;
    for (int i = 0; i < 3000; ++i) {
      const std::string name = stems[random() % stems.size()] + std::to_string(random() % 1500);
      // The kernel text is different for every setting, such as "k1_42", so an entry that kept the
      // wrong one of several settings shows up in the comparison.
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
    // Only svcB from the first update counts. The new svcC and the second svcB wait behind the
    // merged entries.
    EXPECT_EQ(table.size(), 1u) << "pending names are not listed yet";
    // Unwinding destroys `update` before the handler is entered, and that destructor does the
    // merge checked below.
    throw std::runtime_error("half-way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(listed(table), (std::vector<std::string>{"svcB:client", "svcC:remote"}));
}

// What a store holding each listed name once takes: a length byte (every
// name of the test is shorter than 128 bytes) and the name.
std::size_t bytes_in_use(const RSMServiceTable& table) {
  std::size_t bytes = 0;
  for (const RSMServiceTable::Entry& entry : table) bytes += 1 + table.name(entry).size();
  return bytes;
}

TEST(RsmServiceTableTest, RepeatedUpdatesLeaveNoCopiesOfNamesBehind) {
  // Twenty updates, as twenty reads of one file by one reader object, each
  // setting every name three times. The store may hold what the names in
  // use take, as much again in copies left behind, and the names of the
  // last update.
  static const struct {
    const char* name;
    int shift;               // of the names from one update to the next
    bool every_second_ends;  // by an exception half-way
  } cases[] = {
      {"the same names every time", 0, false},
      {"every second update ended by an exception", 0, true},
      {"names that change from update to update", 40, false},
  };
  for (const auto& c : cases) {
    RSMServiceTable table;
    std::map<std::string, std::string> expected;
    for (int round = 0; round < 20; ++round) {
      // The odd rounds end after 600 settings: all 400 names once, then names 0 to 199 again.
      // Those 200 keep the kernel of copy 1 and the others that of copy 0.
      const bool ends = c.every_second_ends && round % 2 == 1;
      std::size_t bytes_set = 0;
      try {
        RSMServiceTable::Update update(table);
        for (int copy = 0; copy < 3; ++copy) {
          const std::string kernel = "k" + std::to_string(round) + "_" + std::to_string(copy);
          for (int i = 0; i < 400; ++i) {
            // Thrown before set(), so `expected` and `bytes_set` record exactly the settings that
            // reached the table.
            if (ends && copy == 1 && i == 200) throw std::runtime_error("half-way");
            const std::string name = "service_" + std::to_string(round * c.shift + i);
            update.set(name, update.placement(kernel, "", ""));
            expected[name] = kernel;
            bytes_set += 1 + name.size();
          }
        }
      } catch (const std::runtime_error&) {
      }
      std::vector<std::string> model;
      for (const auto& [name, kernel] : expected) model.push_back(name + ":" + kernel);
      ASSERT_EQ(listed(table), model) << c.name << ", update " << round;
      // With unchanging names, one copy of them takes 4690 bytes and an update adds 14070. From
      // the second round on, the constructor first cuts the store to 4690, so it ends at 18760,
      // within the limit of 2 * 4690 + 14070 = 23450. The limit has no term for gaps at page ends;
      // these names are few enough to fit one page of 65536 bytes.
      EXPECT_LE(table.name_store_size(), 2 * bytes_in_use(table) + bytes_set)
          << c.name << ", update " << round;
    }
  }
}

TEST(RsmServiceTableTest, FinishHandsOverEachNameThisUpdateSetSeveralTimes) {
  static const struct {
    const char* name;
    std::vector<Set> earlier;  // an update before
    std::vector<Set> sets;
    // The orders count from 0 within `sets`; settings in `earlier` do not shift them. For B, A, B,
    // A, A the result is "svcA@1,3,4" and then "svcB@0,2".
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
      {"numbered from the first setting of this update",
       {{"svcA", "local"}, {"svcC", "local"}},
       {{"svcC", "remote"}, {"svcA", "remote"}, {"svcB", "local"}, {"svcA", "client"}},
       {"svcA@1,3"},
       {"svcA:client", "svcB:local", "svcC:remote"}},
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
          [&](std::string_view name, const std::uint32_t* first, const std::uint32_t* last) {
            // The orders lie in a buffer local to finish(), so they are turned into text here
            // rather than kept as pointers.
            std::string run = std::string(name) + "@";
            for (const std::uint32_t* order = first; order != last; ++order) {
              run += (order == first ? "" : ",") + std::to_string(*order);
            }
            runs.push_back(run);
          });
      // Checked while the Update is still alive, so the merge seen is that of finish(). The
      // destructor then finds nothing pending, which the second check confirms.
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
    // The callback runs after the pending names are sorted but before they are merged. The
    // destructor sorts them once more, and because equal names keep their order, "remote" still
    // ends up last and wins.
    update.finish([](std::string_view, const std::uint32_t*, const std::uint32_t*) {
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
    // Joined together, the texts of both placements would read the same, "remotecore". They get
    // separate handles because equality compares member by member.
    EXPECT_NE(update.placement("remote", "", "core"), family_only)
        << "the three texts are kept apart";
    update.set("svcA", core);
  }
  // Looked up after the block, since find() searches merged entries only. The pointer leads into
  // the table's entries, so no update may run while it is in use.
  const RSMServiceTable::Entry* found = table.find("svcA");
  ASSERT_NE(found, nullptr);
  ServiceAttributes expected;
  expected.kernel = "remote";
  expected.family = "core";
  expected.nodeClass = "big";
  EXPECT_EQ(table.attributes(*found), expected);
  // The search stops at "svcA", the first name not below "svc", and only the check for equality
  // turns that into null.
  EXPECT_EQ(table.find("svc"), nullptr);
  // Here "svcA" sorts before the key, so the search runs to end(), which must be ruled out before
  // the entry is read.
  EXPECT_EQ(table.find("svcA "), nullptr);
}

}  // namespace
}  // namespace QSK::Framework::Remoting
