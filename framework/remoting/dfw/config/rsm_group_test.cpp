#include "framework/remoting/dfw/config/rsm_group.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace QSK::Framework::Remoting {
namespace {

struct Entry {
  std::string name;
  std::string value;
};

// The part of a table entry that placement derives.
struct Placement {
  std::string kernel;
  std::string family;
  std::string nodeClass;
  friend bool operator==(const Placement&, const Placement&) = default;
};

// One finding of the structural check, as handed to the result facility.
struct Finding {
  std::int32_t code;
  std::string text1, text2, text3, text4;
  friend bool operator==(const Finding&, const Finding&) = default;
};

std::ostream& operator<<(std::ostream& out, const Placement& p) {
  return out << "{" << p.kernel << "|" << p.family << "|" << p.nodeClass << "}";
}
std::ostream& operator<<(std::ostream& out, const Finding& f) {
  return out << f.code << "(" << f.text1 << "|" << f.text2 << "|" << f.text3 << "|" << f.text4
             << ")";
}

const std::string kFile = "/etc/RSM.xml";

// A root as read_rsm makes it, filled from `entries` in order: value by
// value, or (`placed`) with each run of values of one name placed once, as
// read_rsm places a list.
struct Tree {
  explicit Tree(const std::vector<Entry>& entries, bool placed = false) {
    root.name = kRsmRootGroupName;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (!placed) {
        add_entry_value(root, entries[i].name, entries[i].value, table);
        continue;
      }
      const RSMEntryPlace place = place_entry(root, entries[i].name);
      for (;; ++i) {
        add_placed_value(place, entries[i].value, table);
        if (i + 1 == entries.size() || entries[i + 1].name != entries[i].name) break;
      }
    }
  }

  std::map<std::string, Placement> placements() const {
    std::map<std::string, Placement> result;
    for (const auto& [name, attributes] : table) {
      result[name] = {attributes.kernel, attributes.family, attributes.nodeClass};
      // Placement never sets the other nine attributes.
      ServiceAttributes rest = attributes;
      rest.kernel = rest.family = rest.nodeClass = "";
      EXPECT_EQ(rest, ServiceAttributes()) << name;
    }
    return result;
  }

  // Runs the check on `group` and returns what it reported; the count must
  // agree with the list.
  static std::vector<Finding> validate(const RSMGroup& group) {
    std::vector<Finding> findings;
    ResultFacility facility = [&findings](std::int32_t code, const std::string& t1,
                                          const std::string& t2, const std::string& t3,
                                          const std::string& t4) {
      findings.push_back({code, t1, t2, t3, t4});
      return QSKResult_22_9(code, 7, code);
    };
    std::int32_t count = 0;
    std::vector<QSKResult_22_9> errors;
    validate_group(group, facility, kFile, count, errors);
    EXPECT_EQ(count, static_cast<std::int32_t>(errors.size()));
    EXPECT_EQ(errors.size(), findings.size());
    for (std::size_t i = 0; i < errors.size() && i < findings.size(); ++i) {
      EXPECT_EQ(errors[i].status(), findings[i].code);
    }
    return findings;
  }

  std::vector<Finding> validate() const {
    const RSMGroup* rsm = find_child_group(root, "RSM");
    return rsm == nullptr ? std::vector<Finding>() : validate(*rsm);
  }

  RSMGroup root;
  RSMServiceTable table;
};

TEST(RsmGroupTest, EntriesGiveTheServiceTableAndTheFindings) {
  static const struct {
    const char* name;
    std::vector<Entry> entries;
    std::map<std::string, Placement> table;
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
       {{105, kFile, "fast", "", ""}}},
      {"execution type inside an execution type",
       {{"RSM.local.local.services", "svcL"}},
       {{"svcL", {"", "", ""}}},
       {{106, kFile, "local", "local", ""}}},
      {"family named like an execution type",
       {{"RSM.local.families.remote.services", "svcR"}},
       {{"svcR", {"local", "remote", ""}}},
       {{106, kFile, "remote", "families", ""}}},
      {"families directly under RSM",
       {{"RSM.families.core.services", "svcF"}},
       {{"svcF", {"RSM", "core", ""}}},
       {{105, kFile, "families", "", ""}}},
      {"family named services",
       {{"RSM.local.families.services.services", "svcS"}},
       {{"svcS", {"local", "services", ""}}},
       {{106, kFile, "families", "local", ""}}},
      {"family named node_classes",
       {{"RSM.local.families.node_classes.services", "svcN"}},
       {{"svcN", {"local", "node_classes", ""}}},
       {{106, kFile, "node_classes", "families", ""}}},
      {"groups below a services group are checked by their own names only",
       {{"RSM.local.services.web.port", "8080"},
        {"RSM.local.services.local.x", "1"},
        {"RSM.local.services.web.local.y", "2"}},
       {},
       {{106, kFile, "local", "services", ""}}},
      {"findings in depth-first name order, none skipped",
       {{"RSM.zeta.services", "s1"},
        {"RSM.client.client.services", "s2"},
        {"RSM.alpha.services", "s3"},
        {"RSM.remote.families.local.services", "s4"}},
       {{"s1", {"zeta", "", ""}},
        {"s2", {"", "", ""}},
        {"s3", {"alpha", "", ""}},
        {"s4", {"remote", "local", ""}}},
       {{105, kFile, "alpha", "", ""},
        {106, kFile, "client", "client", ""},
        {106, kFile, "local", "families", ""},
        {105, kFile, "zeta", "", ""}}},
      {"a name without groups attaches to the root",
       {{"services", "svcRoot"}, {"node_class_name", "big"}},
       {{"svcRoot", {"", "", ""}}},
       {}},
      {"an empty component is a group with an empty name",
       {{"RSM..local.services", "svcE"}},
       {{"svcE", {"", "", ""}}},
       {{105, kFile, "", "", ""}}},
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
    for (const bool placed : {false, true}) {
      Tree tree(c.entries, placed);
      EXPECT_EQ(tree.placements(), c.table) << c.name << (placed ? ", placed once" : "");
      EXPECT_EQ(tree.validate(), c.findings) << c.name << (placed ? ", placed once" : "");
    }
  }
}

class RsmTreeShapeTest : public testing::TestWithParam<bool> {};

TEST_P(RsmTreeShapeTest, OnlyServicesVariablesStayAndGroupsFollowTheNames) {
  Tree tree({{"RSM.local.services", "svcA"},
             {"RSM.local.services", "svcB"},
             {"RSM.local.families.core.node_class_name", "big"},
             {"services", "svcRoot"}},
            GetParam());
  const RSMGroup* rsm = find_child_group(tree.root, "RSM");
  ASSERT_NE(rsm, nullptr);
  EXPECT_EQ(rsm->parent, &tree.root);
  const RSMGroup* local = find_child_group(*rsm, "local");
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->parent, rsm);
  EXPECT_EQ(local->execType, "local");
  ASSERT_EQ(local->variables.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const RSMVariable& variable = *local->variables[i];
    EXPECT_EQ(variable.group, local);
    EXPECT_EQ(variable.full_name, "RSM.local.services");
    EXPECT_EQ(variable.name, "services");
    EXPECT_EQ(variable.value, i == 0 ? "svcA" : "svcB");
    EXPECT_EQ(variable.attributes.kernel, "local");
  }
  EXPECT_EQ(find_child_group(*rsm, "loc"), nullptr);

  const RSMGroup* core = find_child_group(*find_child_group(*local, "families"), "core");
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->nodeClass, "big");
  EXPECT_TRUE(core->variables.empty());

  ASSERT_EQ(tree.root.variables.size(), 1u);
  EXPECT_EQ(tree.root.variables[0]->value, "svcRoot");
  EXPECT_EQ(tree.root.execType, "");
}

INSTANTIATE_TEST_SUITE_P(ValueByValueAndPlacedOnce, RsmTreeShapeTest, testing::Bool());

TEST(RsmGroupTest, AddChildGroupKeepsAnExistingChild) {
  RSMGroup root;
  RSMGroup& first = add_child_group(root, "RSM");
  add_child_group(first, "local");
  RSMGroup& again = add_child_group(root, "RSM");
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(again.children.size(), 1u);
}

TEST(RsmGroupTest, GroupsWithoutParentsAreMisplaced) {
  static const struct {
    const char* name;
    std::vector<Finding> findings;
  } cases[] = {
      {"local", {{106, kFile, "local", "<empty>", ""}}},
      {"families", {{106, kFile, "families", "<empty>", ""}}},
      {"node_classes", {{106, kFile, "node_classes", "<empty>", ""}}},
      {"services", {{106, kFile, "services", "<empty>", ""}}},
      {"other", {}},
  };
  for (const auto& c : cases) {
    RSMGroup group;
    group.name = c.name;
    add_child_group(group, "remote");  // not visited
    EXPECT_EQ(Tree::validate(group), c.findings) << c.name;
  }
}

TEST(RsmGroupTest, ServicesGroupUnderAFamilyOrNodeClassIsExamined) {
  // Placed by hand: the walk from "RSM" never reaches such a group, but the
  // check accepts it by its grandparent and visits its children.
  RSMGroup families;
  families.name = "families";
  RSMGroup& family = add_child_group(families, "core");
  RSMGroup& services = add_child_group(family, "services");
  add_child_group(services, "local");
  EXPECT_EQ(Tree::validate(services),
            std::vector<Finding>({{106, kFile, "local", "services", ""}}));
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
    EXPECT_EQ(is_execution_type(c.text), c.execution_type) << c.text;
    EXPECT_EQ(has_wildcard(c.text), c.wildcard) << c.text;
  }
}

std::string captured(const std::function<void()>& write) {
  ::testing::internal::CaptureStdout();
  write();
  return ::testing::internal::GetCapturedStdout();
}

TEST(RsmGroupTest, DumpOfTheTree) {
  Tree single(std::vector<Entry>{{"RSM.local.services", "svcA"}});
  EXPECT_EQ(
      captured([&] { dump_group(single.root, 0); }),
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

  // Children (in byte order, a prefix first) come before the group's own
  // variables; a dump may start at any level.
  Tree mixed({{"RSM.remote.services", "svcB"},
              {"RSM.remote.families.core.node_class_name", "big"},
              {"RSM.remote.families.core.services", "svcC"},
              {"RSM.remote.families.cor.services", "svcD"}});
  EXPECT_EQ(captured([&] { dump_group(*find_child_group(mixed.root, "RSM"), 1); }),
            "  group[RSM](et[], fa[], nc[])\n"
            "  {\n"
            "    group[remote](et[remote], fa[], nc[])\n"
            "    {\n"
            "      group[families](et[], fa[], nc[])\n"
            "      {\n"
            "        group[cor](et[remote], fa[cor], nc[])\n"
            "        {\n"
            "          parent[cor], full_name[RSM.remote.families.cor.services], "
            "RSMVariable[services]=Value[svcD]\n"
            "          ...[sa.kernel=remote,sa.family=cor]\n"
            "        }\n"
            "        group[core](et[remote], fa[core], nc[big])\n"
            "        {\n"
            "          parent[core], full_name[RSM.remote.families.core.services], "
            "RSMVariable[services]=Value[svcC]\n"
            "          ...[sa.kernel=remote,sa.family=core,sa.nodeClass=big]\n"
            "        }\n"
            "      }\n"
            "      parent[remote], full_name[RSM.remote.services], "
            "RSMVariable[services]=Value[svcB]\n"
            "      ...[sa.kernel=remote]\n"
            "    }\n"
            "  }\n");
}

TEST(RsmGroupTest, ServiceDumpAndIndent) {
  EXPECT_EQ(captured([] {
              ServiceAttributes attributes;
              attributes.arch = "win64";
              attributes.kernel = "remote";
              attributes.family = "core";
              attributes.nodeClass = "big";
              attributes.appKey = "not printed";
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
  EXPECT_EQ(captured([] { print_indent(-2); }), "");
}

}  // namespace
}  // namespace QSK::Framework::Remoting
