/*
 * Answers questions about names in the RSM file by scanning one constant table. A parent and
 * grandparent name are first turned into a set of place bits, and the lookups then pick the first
 * rule whose kind, places and name all fit. Name lists and message texts come from the same table,
 * so a new rule reaches them without further edits. Table order therefore decides which rule wins
 * and how texts read.
 */
#include "framework/remoting/dfw/config/rsm_rules.h"

#include <algorithm>
#include <array>

#include "framework/remoting/dfw/config/rsm_group.h"

namespace QSK::Framework::Remoting {

namespace {

constexpr std::string_view kRsm = "RSM";
constexpr std::string_view kFamilies = "families";
constexpr std::string_view kNodeClasses = "node_classes";
constexpr std::string_view kServices = "services";

constexpr std::array<std::string_view, 5> kExecutionTypes = {"local", "localunique", "remote",
                                                             "remoteunique", "client"};

// Lookups take the first fit, so order matters where places overlap. The empty pattern of the
// group "services" reaches no joined text, because rsm_patterns_of skips groups.
constexpr std::array<RSMRule, 11> kRules = {{
    {kRsm, false, kInRoot, RSMPlacement::kNone, "RSM"},
    {kRsmTypeWord, false, kInRsm, RSMPlacement::kExecutionType, "RSM.TYPE"},
    {kFamilies, false, kInExecutionType, RSMPlacement::kNone, "RSM.TYPE.families"},
    {kNodeClasses, false, kInExecutionType, RSMPlacement::kNone, "RSM.TYPE.node_classes"},
    {kRsmFamilyWord, false, kInFamilies, RSMPlacement::kFamily, "RSM.TYPE.families.FAMILY"},
    {kRsmClassWord, false, kInNodeClasses, RSMPlacement::kNodeClass, "RSM.TYPE.node_classes.CLASS"},
    // The structural check accepts a group "services" there and looks no
    // further; nothing below it is used.
    {kServices, false, kInExecutionType | kInFamily | kInNodeClass, RSMPlacement::kNone, ""},
    {kServices, true, kInExecutionType, RSMPlacement::kServices, "RSM.TYPE.services"},
    {kServices, true, kInFamily, RSMPlacement::kServices, "RSM.TYPE.families.FAMILY.services"},
    {kServices, true, kInNodeClass, RSMPlacement::kServices,
     "RSM.TYPE.node_classes.CLASS.services"},
    {"node_class_name", true, kInFamily, RSMPlacement::kFamilyNodeClass,
     "RSM.TYPE.families.FAMILY.node_class_name"},
}};

// True for the words that stand for names: TYPE, FAMILY, CLASS.
bool is_word(const RSMRule& rule) {
  return rule.name == kRsmTypeWord || rule.name == kRsmFamilyWord || rule.name == kRsmClassWord;
}

bool names(const RSMRule& rule, std::string_view name) {
  // Must come before the is_word test, which also holds for TYPE and would accept any name.
  if (rule.name == kRsmTypeWord) return is_execution_type(name);
  return is_word(rule) || rule.name == name;
}

}  // namespace

std::span<const RSMRule> rsm_rules() { return kRules; }

std::span<const std::string_view> rsm_execution_types() { return kExecutionTypes; }

std::uint32_t rsm_places(const RSMGroup* parent) {
  if (parent == nullptr) return 0;
  // The root has no parent of its own, which is how it is recognised here.
  if (parent->parent == nullptr) return rsm_places_named(parent->name, {}, true);
  return rsm_places_named(parent->name, parent->parent->name, false);
}

std::uint32_t rsm_places_named(std::string_view parent, std::string_view grandparent,
                               bool parentIsRoot) {
  // The tests are independent, not alternatives: parent "remote" with grandparent "families" gives
  // kInExecutionType | kInFamily, 4 + 32 = 36.
  std::uint32_t places = 0;
  if (parentIsRoot) places |= kInRoot;
  if (parent == kRsm) places |= kInRsm;
  if (is_execution_type(parent)) places |= kInExecutionType;
  if (parent == kFamilies) places |= kInFamilies;
  if (parent == kNodeClasses) places |= kInNodeClasses;
  if (grandparent == kFamilies) places |= kInFamily;
  if (grandparent == kNodeClasses) places |= kInNodeClass;
  return places;
}

const RSMRule* rsm_rule_at(std::string_view name, bool variable, std::uint32_t places) {
  for (const RSMRule& rule : kRules) {
    // One shared bit is enough, and places of 0 match no rule. With 36, the variable "services"
    // gets the RSM.TYPE.services rule, as it stands before the family one.
    if (rule.variable == variable && (rule.valid_in & places) != 0 && names(rule, name))
      return &rule;
  }
  return nullptr;
}

const RSMRule* rsm_named_rule(std::string_view name, bool variable) {
  for (const RSMRule& rule : kRules) {
    // Skipping the words keeps a group literally called "FAMILY" from matching its placeholder.
    if (rule.variable == variable && !is_word(rule) && rule.name == name) return &rule;
  }
  return nullptr;
}

const RSMRule& rsm_rule_of(RSMPlacement placement) {
  // Dereferenced without a check for the end, so every RSMPlacement value needs at least one rule
  // in the table.
  return *std::find_if(kRules.begin(), kRules.end(),
                       [placement](const RSMRule& rule) { return rule.placement == placement; });
}

const std::vector<std::string>& rsm_names_at(std::uint32_t places) {
  // All place bits set: 64 * 2 - 1 = 127. It relies on kInNodeClass being the highest bit; a
  // higher one added to RSMPlace must replace it here.
  constexpr std::uint32_t kEveryPlace = kInNodeClass * 2 - 1;
  static const auto by_places = [] {
    std::array<std::vector<std::string>, kEveryPlace + 1> lists;
    for (std::uint32_t set = 0; set <= kEveryPlace; ++set) {
      std::vector<std::string>& found = lists[set];
      const auto add = [&found](std::string_view name) {
        // "services" is both a group and a variable in an execution type, but is listed once.
        if (std::find(found.begin(), found.end(), name) == found.end()) found.emplace_back(name);
      };
      for (const RSMRule& rule : kRules) {
        if ((rule.valid_in & set) == 0) continue;
        if (rule.name == kRsmTypeWord) {
          // TYPE stands for a closed set, so its names can be listed; FAMILY and CLASS accept any
          // name and add nothing.
          for (std::string_view type : kExecutionTypes) add(type);
        } else if (!is_word(rule)) {
          add(rule.name);
        }
      }
    }
    return lists;
  }();
  // The mask keeps the index within the 128 lists. The reference stays valid, as the lists are
  // static and const.
  return by_places[places & kEveryPlace];
}

std::string rsm_patterns_of(std::string_view name, std::string_view separator) {
  std::string text;
  for (const RSMRule& rule : kRules) {
    if (!rule.variable || rule.name != name) continue;
    if (!text.empty()) text += separator;
    text += rule.pattern;
  }
  return text;
}

const std::string& rsm_variables_text() {
  // Each variable once, with where it is valid when that is not wherever
  // the reader takes its values. Made once: every unknown-name warning says it.
  static const std::string text = [] {
    std::string made;
    for (const RSMRule& rule : kRules) {
      // Comparing addresses keeps only the first rule of each variable, so the three for
      // "services" yield one mention.
      if (!rule.variable || rsm_named_rule(rule.name, true) != &rule) continue;
      if (!made.empty()) made += ", and ";
      made += rule.name;
      if (rule.placement == RSMPlacement::kFamilyNodeClass) made += " in a family";
    }
    return made;
  }();
  return text;
}

bool is_execution_type(std::string_view text) {
  return std::find(kExecutionTypes.begin(), kExecutionTypes.end(), text) != kExecutionTypes.end();
}

}  // namespace QSK::Framework::Remoting
