// The rules of the RSM file in one table: the names the reader knows, the
// places where each is valid, and the placement it gives. The tree's
// placement, the structural check, the entries' use, the warnings' texts and
// suggestions all read this table; a test holds the schemas and the README to
// it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QSK::Framework::Remoting {

struct RSMGroup;

// Where a group or a variable stands, by the names of its parent and
// grandparent. A place can be several at once (a group named "remote" in
// "families" is both an execution type and a family), so these are bits.
enum RSMPlace : std::uint32_t {
  kInRoot = 1u << 0,           // directly below the root
  kInRsm = 1u << 1,            // in the group "RSM": an execution type
  kInExecutionType = 1u << 2,  // in a group named by an execution type
  kInFamilies = 1u << 3,       // in "families": a family
  kInNodeClasses = 1u << 4,    // in "node_classes": a node class
  kInFamily = 1u << 5,         // in a family
  kInNodeClass = 1u << 6,      // in a node class
};

// What a name makes of the group or variable it names.
enum class RSMPlacement {
  kNone,
  // Every group in "RSM", whatever its name: its execution type is its name.
  kExecutionType,
  // Every group in "families": with a "services" variable in it, its family
  // is its name and its execution type its grandparent's name.
  kFamily,
  // Every group in "node_classes": its execution type is its grandparent's
  // name and its node class its own.
  kNodeClass,
  // A "services" variable: its values are services with the execution
  // type, family and node class its group holds at that moment.
  kServices,
  // "node_class_name" in a family: its value is the family's node class.
  kFamilyNodeClass,
};

struct RSMRule {
  // The name, or for groups of any name the word the documentation writes
  // for them (TYPE: any execution type name; FAMILY, CLASS: any name).
  std::string_view name;
  bool variable;           // the last component of an entry rather than a group
  std::uint32_t valid_in;  // RSMPlace bits
  RSMPlacement placement;
  // The entry names the rule allows, as the documentation writes them.
  std::string_view pattern;
};

// The words that stand for a name in the patterns of the rules.
inline constexpr std::string_view kRsmTypeWord = "TYPE";
inline constexpr std::string_view kRsmFamilyWord = "FAMILY";
inline constexpr std::string_view kRsmClassWord = "CLASS";

// The rules, groups before variables; a group rule whose placement is by
// place (kExecutionType, kFamily, kNodeClass) places every group there, and
// names only what is valid there.
std::span<const RSMRule> rsm_rules();
// The execution type names: "local", "localunique", "remote",
// "remoteunique", "client".
std::span<const std::string_view> rsm_execution_types();

// True for the execution type names.
bool is_execution_type(std::string_view text);
// The places of a group or variable whose parent is `parent` (0 for none).
std::uint32_t rsm_places(const RSMGroup* parent);
// The same by names: the parent's (the root when `parentIsRoot`) and the
// grandparent's (empty: none, or the root), for a text not read into a tree.
std::uint32_t rsm_places_named(std::string_view parent, std::string_view grandparent,
                               bool parentIsRoot);
// The rule of group `name` or of variable `name` that `places` allow; null
// when the name is no rule's at those places.
const RSMRule* rsm_rule_at(std::string_view name, bool variable, std::uint32_t places);
// The rule that names `name` as a fixed name (not TYPE, FAMILY or CLASS),
// wherever it is valid; the first for a name of several rules; null if none.
const RSMRule* rsm_named_rule(std::string_view name, bool variable);
// The first rule that gives `placement`.
const RSMRule& rsm_rule_of(RSMPlacement placement);
// The fixed names valid at `places`: groups and variables, in table order,
// without repeats (for suggestions). Made once per set of places, on first
// use, as a suggestion is asked for each warned name; any thread may ask.
const std::vector<std::string>& rsm_names_at(std::uint32_t places);
// The patterns of the rules of variable `name`, joined with `separator`.
std::string rsm_patterns_of(std::string_view name, std::string_view separator);
// "services, and node_class_name in a family": the variables the reader uses
// and where, for messages.
const std::string& rsm_variables_text();

}  // namespace QSK::Framework::Remoting
