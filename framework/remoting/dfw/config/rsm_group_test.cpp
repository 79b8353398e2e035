/*
 * Builds RSM group trees from dotted entry names and values and compares the results with literal
 * expectations: the service table, the structural findings, the shape of the groups, the order of
 * their variables and the dumps. The helper Tree feeds its entries through one table update in its
 * constructor; after that placements() reads the table back and validate() runs the check on the
 * group RSM. Tests that need another root name, a chosen interleaving of entries or an early
 * release use RSMTree and RSMServiceTable directly. Wherever variables are read, the table must
 * still be alive, as their values are views of its names.
 */
#include "framework/remoting/dfw/config/rsm_group.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

namespace QSK::Framework::Remoting {
namespace {

// One value under its full dotted name. A list is written as several of these in a row with the
// same name, which is what Tree joins into one placed entry when asked to.
struct Entry {
  std::string name;
  std::string value;
};

// The part of a table entry that placement derives.
struct Placement {
  // Filled from the execution type of the entry's group, so it can hold a name that is no
  // execution type: "RSM.families.core.services" gives "RSM", the grandparent of "core".
  std::string kernel;
  std::string family;
  std::string nodeClass;
  friend bool operator==(const Placement&, const Placement&) = default;
};

// One finding of the structural check, as handed to the sink.
struct Finding {
  std::int32_t code;
  // The texts of the error in order; second is empty for code 105. For a refused "services" group
  // they are the names of its parent and grandparent, not its own.
  std::string first, second;
  std::string path;
  // The entry that made the group first, which need not be the one that a reader would blame;
  // empty when the group is the root.
  std::string entry;
  friend bool operator==(const Finding&, const Finding&) = default;
};

// GoogleTest prints a mismatch through these operators. They have to stay in the namespace of
// their types, where argument-dependent lookup finds them.
std::ostream& operator<<(std::ostream& out, const Placement& p) {
  return out << "{" << p.kernel << "|" << p.family << "|" << p.nodeClass << "}";
}
std::ostream& operator<<(std::ostream& out, const Finding& f) {
  return out << f.code << "(" << f.first << "|" << f.second << ") at " << f.path << " from "
             << f.entry;
}

// Runs the check on `group` and returns what it reported.
std::vector<Finding> check(const RSMGroup& group) {
  std::vector<Finding> findings;
  check_structure(group, [&findings](const RSMStructureFinding& f) {
    // The path and the entry name repeat what the group itself gives, so each finding is held
    // against its group before the group pointer is dropped.
    EXPECT_EQ(f.path, group_path(*f.group));
    EXPECT_EQ(f.entry_name, f.group->first_entry);
    // The texts are copied because the views in a finding point into the tree or at the caller's
    // names.
    findings.push_back({f.code, std::string(f.first_text), std::string(f.second_text), f.path,
                        std::string(f.entry_name)});
  });
  return findings;
}

// A tree as read_rsm makes it, filled from `entries` in order: value by
// value, or (`placed`) with each run of values of one name placed once, as
// read_rsm places a list.
struct Tree {
  explicit Tree(const std::vector<Entry>& entries, bool placed = false) {
    // The update is local to the constructor, so it has ended before placements() reads the table.
    RSMServiceTable::Update update(table);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (!placed) {
        tree.add_entry_value(entries[i].name, entries[i].value, update);
        continue;
      }
      RSMEntry& entry = tree.place_entry(entries[i].name);
      // Shares i with the outer loop and leaves it on the last value of the run, so that the outer
      // increment lands on the next name. For the names A, A, B it adds values 0 and 1, breaks
      // with i = 1, and the outer loop goes on with B at 2. The same name coming back after
      // another one is placed again, as a second entry of the same group.
      for (;; ++i) {
        tree.add_value(entry, entries[i].value, update);
        // The test for the end comes first, as entries[i + 1] would otherwise read past the
        // vector.
        if (i + 1 == entries.size() || entries[i + 1].name != entries[i].name) break;
      }
    }
  }

  std::map<std::string, Placement> placements() const {
    std::map<std::string, Placement> result;
    for (const RSMServiceTable::Entry& entry : table) {
      const ServiceAttributes attributes = table.attributes(entry);
      const std::string name(table.name(entry));
      result[name] = {attributes.kernel, attributes.family, attributes.nodeClass};
      // Placement never sets the other nine attributes.
      ServiceAttributes rest = attributes;
      // Clearing the three placed attributes must leave a default object; anything else that
      // placement wrote shows up here under the service's name.
      rest.kernel = rest.family = rest.nodeClass = "";
      EXPECT_EQ(rest, ServiceAttributes()) << name;
    }
    return result;
  }

  std::vector<Finding> validate() const {
    // A tree without a group RSM has nothing to check and yields no findings, which the cases
    // outside RSM rely on.
    const RSMGroup* rsm = find_child_group(tree.root(), "RSM");
    return rsm == nullptr ? std::vector<Finding>() : check(*rsm);
  }

  const RSMGroup& root() const { return tree.root(); }

  // The tree starts with just its root under the default name. It is kept together with the table
  // because its "services" variables view the names stored there.
  RSMTree tree;
  RSMServiceTable table;
};

TEST(RsmGroupTest, EntriesGiveTheServiceTableAndTheFindings) {
  static const struct {
    const char* name;
    // The order matters. A "services" entry copies its group's attributes when its first value
    // arrives, so a node_class_name read before it gives svcC the node class "big", while the same
    // line read after it leaves svcC without one.
    std::vector<Entry> entries;
    // Empty where no entry ends in the component "services": "RSM.local.services." ends in an
    // empty one, so svcT becomes no service. Placement looks at nearby names, not at whether the
    // group is well placed, so a service can be listed here and its group still be refused in the
    // findings.
    std::map<std::string, Placement> table;
    // In the order of the walk, which follows the children's byte order and not the input: "zeta"
    // is read first but reported last. A group whose name has no rule ends the walk on its branch,
    // so "RSM.local.services.web.local" goes unreported, while "RSM.local.services.local" is
    // reached and refused.
    std::vector<Finding> findings;
  } cases[] = {
      {"services of an execution type",
       {{"RSM.local.services", "svcA"}, {"RSM.local.services", "svcB"}},
       {{"svcA", {"local", "", ""}}, {"svcB", {"local", "", ""}}},
       {}},
      {"family with its node class read first",
       {{"RSM.remote.families.core.node_class_name", "big"},
        {"RSM.remote.families.core.services", "svcC"}},
       {{"svcC", {"remote", "core", "big"}}},
       {}},
      {"family with its node class read after the services",
       {{"RSM.remote.families.core.services", "svcC"},
        {"RSM.remote.families.core.node_class_name", "big"}},
       {{"svcC", {"remote", "core", ""}}},
       {}},
      {"node class",
       {{"RSM.remote.node_classes.big.services", "svcD"}},
       {{"svcD", {"remote", "", "big"}}},
       {}},
      {"the last placement of a name wins",
       {{"RSM.local.services", "svcA"}, {"RSM.remote.services", "svcA"}},
       {{"svcA", {"remote", "", ""}}},
       {}},
      {"outside RSM", {{"apps.services", "svcZ"}}, {{"svcZ", {"", "", ""}}}, {}},
      {"no execution type under RSM",
       {{"RSM.fast.services", "svcA"}},
       {{"svcA", {"fast", "", ""}}},
       {{105, "fast", "", "RSM.fast", "RSM.fast.services"}}},
      {"the finding names the entry that made the group first",
       {{"RSM.fast.node_class_name", "big"}, {"RSM.fast.services", "svcA"}},
       {{"svcA", {"fast", "", ""}}},
       {{105, "fast", "", "RSM.fast", "RSM.fast.node_class_name"}}},
      {"a group RSM inside an execution type is checked as RSM",
       {{"RSM.local.RSM.x.services", "s"}},
       {{"s", {"x", "", ""}}},
       {{105, "x", "", "RSM.local.RSM.x", "RSM.local.RSM.x.services"}}},
      {"execution type inside an execution type",
       {{"RSM.local.local.services", "svcL"}},
       {{"svcL", {"", "", ""}}},
       {{106, "local", "local", "RSM.local.local", "RSM.local.local.services"}}},
      {"family named like an execution type",
       {{"RSM.local.families.remote.services", "svcR"}},
       {{"svcR", {"local", "remote", ""}}},
       {{106, "remote", "families", "RSM.local.families.remote",
         "RSM.local.families.remote.services"}}},
      {"families directly under RSM",
       {{"RSM.families.core.services", "svcF"}},
       {{"svcF", {"RSM", "core", ""}}},
       {{105, "families", "", "RSM.families", "RSM.families.core.services"}}},
      {"family named services",
       {{"RSM.local.families.services.services", "svcS"}},
       {{"svcS", {"local", "services", ""}}},
       {{106, "families", "local", "RSM.local.families.services",
         "RSM.local.families.services.services"}}},
      {"family named node_classes",
       {{"RSM.local.families.node_classes.services", "svcN"}},
       {{"svcN", {"local", "node_classes", ""}}},
       {{106, "node_classes", "families", "RSM.local.families.node_classes",
         "RSM.local.families.node_classes.services"}}},
      {"groups below a services group are checked by their own names only",
       {{"RSM.local.services.web.port", "8080"},
        {"RSM.local.services.local.x", "1"},
        {"RSM.local.services.web.local.y", "2"}},
       {},
       {{106, "local", "services", "RSM.local.services.local", "RSM.local.services.local.x"}}},
      {"findings in depth-first name order, none skipped",
       {{"RSM.zeta.services", "s1"},
        {"RSM.client.client.services", "s2"},
        {"RSM.alpha.services", "s3"},
        {"RSM.remote.families.local.services", "s4"}},
       {{"s1", {"zeta", "", ""}},
        {"s2", {"", "", ""}},
        {"s3", {"alpha", "", ""}},
        {"s4", {"remote", "local", ""}}},
       {{105, "alpha", "", "RSM.alpha", "RSM.alpha.services"},
        {106, "client", "client", "RSM.client.client", "RSM.client.client.services"},
        {106, "local", "families", "RSM.remote.families.local",
         "RSM.remote.families.local.services"},
        {105, "zeta", "", "RSM.zeta", "RSM.zeta.services"}}},
      {"a name without groups attaches to the root",
       {{"services", "svcRoot"}, {"node_class_name", "big"}},
       {{"svcRoot", {"", "", ""}}},
       {}},
      {"an empty component is a group with an empty name",
       {{"RSM..local.services", "svcE"}},
       {{"svcE", {"", "", ""}}},
       {{105, "", "", "RSM.", "RSM..local.services"}}},
      {"a trailing dot names an unnamed variable", {{"RSM.local.services.", "svcT"}}, {}, {}},
      {"an empty entry name", {{"", "svcX"}, {".", "svcY"}}, {}, {}},
      {"a well-formed tree",
       {{"RSM.local.services", "a"},
        {"RSM.localunique.families.f.node_class_name", "n"},
        {"RSM.localunique.families.f.services", "b"},
        {"RSM.remoteunique.node_classes.n.services", "c"},
        {"RSM.client.services.extra.x", "1"},
        {"RSM.client.other.y", "2"}},
       {{"a", {"local", "", ""}},
        {"b", {"localunique", "f", "n"}},
        {"c", {"remoteunique", "", "n"}}},
       {}},
  };
  for (const auto& c : cases) {
    // Both ways must agree. Value by value, each value makes its own RSMEntry and runs the
    // placement rules again; placed once, the rules run for the first value and the rest reuse the
    // attributes kept in the entry.
    for (const bool placed : {false, true}) {
      Tree tree(c.entries, placed);
      EXPECT_EQ(tree.placements(), c.table) << c.name << (placed ? ", placed once" : "");
      EXPECT_EQ(tree.validate(), c.findings) << c.name << (placed ? ", placed once" : "");
    }
  }
}

// The parameter is the `placed` argument of Tree, so the shape is checked for both ways of adding
// values.
class RsmTreeShapeTest : public testing::TestWithParam<bool> {};

TEST_P(RsmTreeShapeTest, OnlyServicesVariablesStayAndGroupsFollowTheNames) {
  Tree tree({{"RSM.local.services", "svcA"},
             {"RSM.local.services", "svcB"},
             {"RSM.local.families.core.node_class_name", "big"},
             {"services", "svcRoot"}},
            GetParam());
  EXPECT_EQ(tree.root().name, "_root_");
  EXPECT_EQ(tree.root().parent, nullptr);
  EXPECT_EQ(tree.root().first_entry, "");
  const RSMGroup* rsm = find_child_group(tree.root(), "RSM");
  ASSERT_NE(rsm, nullptr);
  EXPECT_EQ(rsm->parent, &tree.root());
  // The first entry made both "RSM" and "local"; later entries that pass through them leave
  // first_entry as it is.
  EXPECT_EQ(rsm->first_entry, "RSM.local.services");
  const RSMGroup* local = find_child_group(*rsm, "local");
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->parent, rsm);
  EXPECT_EQ(local->execType, "local");
  // Two, although three entries go through "local": the node_class_name belongs to "core", and its
  // value is kept as that group's nodeClass instead of as a variable.
  ASSERT_EQ(local->variables.size(), 2u);
  std::vector<std::string> values;
  for (const RSMVariable& variable : local->variables) {
    EXPECT_EQ(&variable.group(), local);
    EXPECT_EQ(variable.full_name(), "RSM.local.services");
    EXPECT_EQ(variable.name(), "services");
    ServiceAttributes expected;
    expected.kernel = "local";
    EXPECT_EQ(variable.attributes(), expected);
    values.emplace_back(variable.value);
  }
  EXPECT_EQ(values, (std::vector<std::string>{"svcA", "svcB"}));
  // The lookup takes whole names; a prefix of "local" finds nothing.
  EXPECT_EQ(find_child_group(*rsm, "loc"), nullptr);

  const RSMGroup* families = find_child_group(*local, "families");
  ASSERT_NE(families, nullptr);
  const RSMGroup* core = find_child_group(*families, "core");
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->nodeClass, "big");
  EXPECT_EQ(core->first_entry, "RSM.local.families.core.node_class_name");
  EXPECT_EQ(group_path(*core), "RSM.local.families.core");
  EXPECT_TRUE(core->variables.empty());

  ASSERT_EQ(tree.root().variables.size(), 1u);
  EXPECT_EQ(tree.root().variables.begin()->value, "svcRoot");
  // The root has no parent, so no placement rule fires for it even though it holds a "services"
  // variable.
  EXPECT_EQ(tree.root().execType, "");
  // The root's name appears only when the root itself is asked for; the path of "core" above
  // leaves it out.
  EXPECT_EQ(group_path(tree.root()), "_root_");
}

INSTANTIATE_TEST_SUITE_P(ValueByValueAndPlacedOnce, RsmTreeShapeTest, testing::Bool());

TEST(RsmGroupTest, VariablesKeepTheOrderOfArrivalWithTheirEntries) {
  // The rows exercise when add_value may extend the group's last run: same entry, its values
  // ending where the block is filled to, and room left in the block. Values of a node_class_name
  // take no slot, so the run before them goes on; a "services" value of another group does, and
  // breaks it. With blocks of 4096 names, the row of 5000 becomes runs of 4096 and 904.
  static const struct {
    const char* name;
    std::vector<std::string> entries;  // each placed once, in this order
    // Values added in a row to the entry of that index.
    std::vector<std::pair<std::size_t, std::size_t>> rows;
  } cases[] = {
      {"one entry", {"RSM.local.services"}, {{0, 3}}},
      {"two entries of one name alternate",
       {"RSM.local.services", "RSM.local.services"},
       {{0, 2}, {1, 1}, {0, 2}, {1, 3}}},
      {"two groups alternate",
       {"RSM.local.services", "RSM.remote.services"},
       {{0, 2}, {1, 2}, {0, 1}, {1, 1}}},
      {"values of other entries in between",
       {"RSM.local.services", "RSM.local.node_class_name", "RSM.local.families.f.services"},
       {{0, 2}, {1, 2}, {0, 1}, {2, 1}, {0, 1}}},
      {"rows longer than a value block",
       {"RSM.local.services", "RSM.remote.services"},
       {{0, 5000}, {1, 1}, {0, 9000}, {1, 4097}, {0, 1}}},
  };
  for (const auto& c : cases) {
    // Declared before the tree, so that the names viewed by the variables outlive it.
    RSMServiceTable table;
    RSMTree tree;
    std::map<const RSMGroup*, std::vector<std::pair<const RSMEntry*, std::string>>> expected;
    {
      RSMServiceTable::Update update(table);
      std::vector<RSMEntry*> entries;
      // All entries are placed before any value arrives. Two placements of one name give two
      // RSMEntry objects in the same group, and the pointers stay valid because entries live in
      // the tree's arena.
      for (const std::string& name : c.entries) entries.push_back(&tree.place_entry(name));
      std::size_t next = 0;
      for (const auto& [index, count] : c.rows) {
        RSMEntry& entry = *entries[index];
        for (std::size_t i = 0; i < count; ++i) {
          // Numbered across all rows, so that a lost, doubled or swapped value cannot pass for
          // another.
          const std::string value = "v" + std::to_string(next++);
          tree.add_value(entry, value, update);
          if (rsm_entry_use(entry) == RSMEntryUse::kServices) {
            // Keeps the address of the entry, not its name, so a run joined across two entries of
            // one name would be noticed.
            expected[entry.group].emplace_back(&entry, value);
          }
        }
      }
    }
    for (const auto& [group, values] : expected) {
      std::vector<std::pair<const RSMEntry*, std::string>> found;
      for (const RSMVariable& variable : group->variables) {
        found.emplace_back(variable.entry, std::string(variable.value));
      }
      // The list counts its size apart from its runs, so the count is checked as well as the walk.
      EXPECT_EQ(group->variables.size(), values.size()) << c.name << ", " << group_path(*group);
      // Compared as a bool, so a failure names the case and the group instead of listing the
      // pairs, 14,001 of them for "local" in the longest case.
      EXPECT_TRUE(found == values) << c.name << ", " << group_path(*group);
    }
  }
}

TEST(RsmGroupTest, GroupsWithoutParentsAreMisplaced) {
  static const struct {
    const char* name;
    std::vector<Finding> findings;
  } cases[] = {
      {"local", {{106, "local", "<empty>", "local", ""}}},
      {"families", {{106, "families", "<empty>", "families", ""}}},
      {"node_classes", {{106, "node_classes", "<empty>", "node_classes", ""}}},
      {"services", {{106, "services", "<empty>", "services", ""}}},
      {"other", {}},
  };
  for (const auto& c : cases) {
    // The root itself carries the name under test, so the check meets a group without a parent.
    // Its path is then its own name and its first entry is empty. Even "services" is reported by
    // its own name here, as there is no parent to name.
    RSMTree tree(c.name);
    RSMServiceTable table;
    RSMServiceTable::Update update(table);
    // A refused group is reported in place of a visit to its children, and "other" has no rule and
    // returns at once; a visit to "remote" would add a second finding.
    tree.add_entry_value("remote.services", "svc", update);  // not visited
    EXPECT_EQ(check(tree.root()), c.findings) << c.name;
  }
}

TEST(RsmGroupTest, ServicesGroupUnderAFamilyOrNodeClassIsExamined) {
  // The walk from "RSM" never reaches such a group, but the check accepts it
  // by its grandparent and visits its children.
  for (const char* above : {"families", "node_classes"}) {
    // Giving the root this name is enough to make "core" a family or a node class, as the place is
    // taken from the parent's name. The expected path starts at "core" because the root is left
    // out of paths.
    RSMTree tree(above);
    RSMServiceTable table;
    RSMServiceTable::Update update(table);
    tree.add_entry_value("core.services.local.x", "1", update);
    const RSMGroup& services =
        *find_child_group(*find_child_group(tree.root(), "core"), "services");
    EXPECT_EQ(check(services),
              std::vector<Finding>(
                  {{106, "local", "services", "core.services.local", "core.services.local.x"}}))
        << above;
  }
}

TEST(RsmGroupTest, ReleasesDeepAndWideTreesWithoutRecursion) {
  // A name of 200,000 components and a group of 100,000 children, built,
  // checked and released: nothing on the way recurses along the name.
  std::string deep = "RSM";
  for (int i = 0; i < 200000; ++i) deep += ".g";
  RSMServiceTable table;
  {
    // The inner block releases the update and then the tree before the table is looked at again.
    RSMTree tree;
    RSMServiceTable::Update update(table);
    tree.add_entry_value(deep + ".services", "svcDeep", update);
    for (int i = 0; i < 100000; ++i) {
      tree.add_entry_value("RSM.local.families.f" + std::to_string(i) + ".services",
                           "svc" + std::to_string(i), update);
    }
    const RSMGroup* families = find_child_group(
        *find_child_group(*find_child_group(tree.root(), "RSM"), "local"), "families");
    ASSERT_NE(families, nullptr);
    EXPECT_EQ(families->children.size(), 100000u);
    // One finding for the whole tree: the first "g" is no execution type, so it is reported and
    // the chain below it is not entered, and the names f0 to f99999 match no rule.
    EXPECT_EQ(check(*find_child_group(tree.root(), "RSM")),
              std::vector<Finding>({{105, "g", "", "RSM.g", deep + ".services"}}));
  }
  // The 100,000 services of the wide group and svcDeep. The tree is gone by now, so this also
  // shows that the table does not depend on it.
  EXPECT_EQ(table.size(), 100001u);
  EXPECT_NE(table.find("svcDeep"), nullptr);
}

TEST(RsmGroupTest, ExecutionTypesAndWildcards) {
  static const struct {
    const char* text;
    bool execution_type;
    bool wildcard;
  } cases[] = {
      {"local", true, false},        {"localunique", true, false}, {"remote", true, false},
      {"remoteunique", true, false}, {"client", true, false},      {"Local", false, false},
      {"local ", false, false},      {"", false, false},           {"svc*", false, true},
      {"svc?", false, true},         {"*", false, true},           {"svc.x", false, false},
  };
  for (const auto& c : cases) {
    // The match is exact: a capital letter or a trailing blank is enough to refuse a name.
    EXPECT_EQ(is_execution_type(c.text), c.execution_type) << c.text;
    EXPECT_EQ(has_wildcard(c.text), c.wildcard) << c.text;
  }
}

// Returns what `write` sends to standard output, where the dumps go. GoogleTest allows one capture
// at a time, so calls must not be nested.
std::string captured(const std::function<void()>& write) {
  ::testing::internal::CaptureStdout();
  write();
  return ::testing::internal::GetCapturedStdout();
}

TEST(RsmGroupTest, DumpOfTheTree) {
  // Only "local" shows an execution type, since the rule sets it on the group directly under RSM;
  // the attributes line leaves out the empty ones.
  Tree single(std::vector<Entry>{{"RSM.local.services", "svcA"}});
  EXPECT_EQ(
      captured([&] { dump_group(single.root(), 0); }),
      "group[_root_](et[], fa[], nc[])\n"
      "{\n"
      "  group[RSM](et[], fa[], nc[])\n"
      "  {\n"
      "    group[local](et[local], fa[], nc[])\n"
      "    {\n"
      "      parent[local], full_name[RSM.local.services], RSMVariable[services]=Value[svcA]\n"
      "      ...[sa.kernel=local]\n"
      "    }\n"
      "  }\n"
      "}\n");

  // The golden file's tree (tests/golden/RSM.rr: first the values as the
  // read hands them to the tree, then its dump): children (in byte order, a
  // prefix first) come before the group's own variables.
  const std::vector<std::string> golden =
      QSK::Testing::splitLines(QSK::Testing::testData("golden/RSM.rr"));
  std::vector<Entry> entries;
  // Carried through both loops: the first stops at the first line without a leading blank, where
  // the dump begins and the second goes on.
  std::size_t at = 0;
  for (; at < golden.size() && golden[at].starts_with(' '); ++at) {
    // " NAME=VALUE", or " NAME[i]=VALUE" for a list.
    const std::size_t equals = golden[at].find('=');
    // Cut at the first "=", so a value may hold more of them. The count is equals - 1 because the
    // leading blank is skipped: in " a.b=v" the "=" is at 4 and the name is the 3 characters from
    // 1.
    std::string name = golden[at].substr(1, equals - 1);
    // Dropping the index gives all values of a list the same name, so they land in one group in
    // file order.
    if (name.ends_with(']')) name.erase(name.rfind('['));
    entries.push_back({name, golden[at].substr(equals + 1)});
  }
  std::string dump;
  std::string rsm_dump;  // the lines of the group RSM
  for (bool in_rsm = false; at < golden.size(); ++at) {
    dump += golden[at] + "\n";
    // Set before the line is appended and cleared after it, so that both the header and the
    // closing brace of RSM are taken. Two blanks before the brace mark level 1; the groups inside
    // RSM close with more.
    in_rsm = in_rsm || golden[at].starts_with("  group[RSM]");
    if (in_rsm) rsm_dump += golden[at] + "\n";
    if (golden[at] == "  }") in_rsm = false;
    if (golden[at] == "}") break;
  }
  // Ends the test if the file gave hardly any entries, before a nearly empty tree is compared.
  ASSERT_GE(entries.size(), 5u);
  Tree tree(entries);
  EXPECT_EQ(captured([&] { dump_group(tree.root(), 0); }), dump);
  // A dump may start at any level.
  EXPECT_EQ(captured([&] { dump_group(*find_child_group(tree.root(), "RSM"), 1); }), rsm_dump);
}

TEST(RsmGroupTest, ServiceDumpAndIndent) {
  EXPECT_EQ(captured([] {
              ServiceAttributes attributes;
              attributes.arch = "win64";
              attributes.kernel = "remote";
              attributes.family = "core";
              attributes.nodeClass = "big";
              // Set to show that the dump passes over it; the expected text has no line for it.
              attributes.appKey = "not printed";
              // The name goes to printf as an argument and not as part of the format, so its "%s"
              // comes out unchanged.
              print_service("svc%s*", attributes);
            }),
            "service_name [svc%s*] {\n"
            "\tarch = 'win64'\n"
            "\tosType = ''\n"
            "\tnumCPUs = ''\n"
            "\tmemSize = ''\n"
            "\tmemAvail = ''\n"
            "\tload = ''\n"
            "\tkernel = 'remote'\n"
            "\tfamily = 'core'\n"
            "\tnodeClass = 'big'\n"
            "}\n");
  EXPECT_EQ(captured([] { print_indent(3); }), "      ");
  EXPECT_EQ(captured([] { print_indent(1); }), "  ");
  EXPECT_EQ(captured([] { print_indent(0); }), "");
  // Guards the test for level > 0: printf takes a negative width as left alignment, so without it
  // a level of -2 would print four blanks.
  EXPECT_EQ(captured([] { print_indent(-2); }), "");
}

}  // namespace
}  // namespace QSK::Framework::Remoting
