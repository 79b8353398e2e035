/*
 * Finds the mistakes in an RSM file that do not stop the read and reports them as warnings.
 * note_value takes the values one by one in reading order; it warns at once about unknown names
 * and empty service names, and records where each services entry's values begin in the running
 * count. finish then works on those records, since misplaced services, a node class given too late
 * and repeated services can be judged only when the file has been read. Groups already judged are
 * remembered by address, so that one misspelled group gives one warning however many entries lie
 * below it.
 */
#include "framework/remoting/dfw/config/rsm_checks.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "framework/remoting/dfw/common/name_suggestion.h"

namespace QSK::Framework::Remoting {

namespace {

// The places where only the names of the rules are valid.
constexpr std::uint32_t kClosedPlaces =
    kInRoot | kInRsm | kInExecutionType | kInFamily | kInNodeClass;

// The root, which has no parent, has depth 0, so the group of "RSM.remote" has depth 2.
std::size_t depth_of(const RSMGroup& group) {
  std::size_t depth = 0;
  for (const RSMGroup* at = &group; at->parent != nullptr; at = at->parent) ++depth;
  return depth;
}

std::size_t components_of(std::string_view entry_name) {
  return static_cast<std::size_t>(std::count(entry_name.begin(), entry_name.end(), '.')) + 1;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The near miss among the names valid at `places`, or empty.
std::string suggestion_for(std::string_view name, std::uint32_t places) {
  return nearest_name(name, rsm_names_at(places));
}

}  // namespace

// The answer is stored as false before the checks run and turned to true only with a warning, so a
// later call for the same group returns the stored answer and warns no second time. An unknown
// name without a near miss does not count as misnamed.
bool RSMChecks::misnamed(const RSMGroup& group) {
  const auto [known, inserted] = misnamed_.try_emplace(&group, false);
  if (!inserted) return known->second;
  const std::uint32_t places = rsm_places(group.parent);
  // A parent with a place outside the closed ones may hold names of the user's choice, so nothing
  // can be called unknown there.
  if ((places & ~kClosedPlaces) != 0 || (places & kClosedPlaces) == 0 ||
      rsm_rule_at(group.name, false, places) != nullptr) {
    return false;
  }
  const std::string suggestion = suggestion_for(group.name, places);
  if (suggestion.empty()) return false;
  known->second = true;
  const std::string entry_name(group.first_entry);
  const std::string where = group.parent->parent == nullptr ? std::string("at the top")
                                                            : "in " + group_path(*group.parent);
  // The number passed is how many levels the group lies above the leaf of its first entry: with
  // five components in the entry name and a group at depth 3, it is 2.
  findings_.warn_at_name("unknown-name",
                         "\"" + std::string(group.name) + "\" is a name the reader does not know " +
                             where + " (" + joined(rsm_names_at(places)) + "); did you mean \"" +
                             suggestion + "\"?",
                         entry_name, components_of(entry_name) - depth_of(group), suggestion);
  return true;
}

void RSMChecks::note_node_class_groups(const RSMEntry& entry) {
  for (const RSMGroup* at = entry.group; at != nullptr && at->parent != nullptr; at = at->parent) {
    const RSMGroup* node_classes = at->parent;
    // The insertion comes last in the condition, so only groups directly below the node_classes of
    // an execution type are stored, and each is recorded once, at its first entry.
    if ((rsm_places(node_classes) & kInNodeClasses) == 0 || node_classes->parent == nullptr ||
        !is_execution_type(node_classes->parent->name) ||
        !node_class_groups_.try_emplace(at, true).second) {
      continue;
    }
    const std::string first(at->first_entry);
    node_class_uses_.push_back({std::string(at->name),
                                {},
                                findings_.at_leaf(first),
                                components_of(first) - depth_of(*at)});
  }
}

bool RSMChecks::below_misnamed_group(const RSMEntry& entry) {
  std::vector<const RSMGroup*> way;
  for (const RSMGroup* at = entry.group; at != nullptr && at->parent != nullptr; at = at->parent) {
    way.push_back(at);
  }
  // Tested from the outermost group inwards and stopped at the first hit, so that groups inside a
  // misnamed one get no warnings that merely follow from it.
  for (auto at = way.rbegin(); at != way.rend(); ++at) {
    if (misnamed(**at)) return true;
  }
  return false;
}

// The values of an entry must arrive together, starting at index 0: the checks of its name run
// only there, and value_at relies on a services entry's values being consecutive.
void RSMChecks::note_value(const RSMEntry& entry, std::size_t index, std::string_view value) {
  const RSMEntryUse use = rsm_entry_use(entry);
  const bool below_misnamed = index == 0 && below_misnamed_group(entry);
  if (index == 0 && use == RSMEntryUse::kNone && !below_misnamed) {
    const std::string entry_name(entry.full_name);
    const std::string suggestion = suggestion_for(entry.name, rsm_places(entry.group));
    // Appended in place: a file may hold a million such entries.
    std::string message;
    message.append("\"").append(entry.name).append("\" is a name the reader does not use (only ");
    message.append(rsm_variables_text()).append("); entry ").append(entry_name);
    message.append(" has no effect");
    if (!suggestion.empty()) message.append("; did you mean \"").append(suggestion).append("\"?");
    findings_.warn_at_name("unknown-name", std::move(message), entry_name, 0, suggestion);
  }
  if (index == 0 && !below_misnamed) note_node_class_groups(entry);
  if (use == RSMEntryUse::kFamilyNodeClass && !value.empty()) {
    node_class_uses_.push_back(
        {std::string(value), " of family \"" + std::string(entry.group->name) + "\"",
         findings_.at_leaf(std::string(entry.full_name), index), std::nullopt});
  }
  if (use != RSMEntryUse::kServices) return;
  // Every services value goes to the service table, in this order.
  if (index == 0) services_entries_.push_back({&entry, services_values_, below_misnamed});
  // Empty values count too, and the count must advance before they are singled out, or the later
  // orders would no longer match those of the service table.
  ++services_values_;
  if (value.empty()) {
    const std::string entry_name(entry.full_name);
    findings_.warn("empty-service-name", "an empty service name in " + entry_name, entry_name,
                   index);
  }
}

// Finds the last entry whose first value is not after `order`. With entries starting at 0, 3 and
// 5, order 4 gives the second entry and index 1. The order must be one already counted, as
// otherwise there may be no entry to step back to.
std::pair<const RSMEntry*, std::size_t> RSMChecks::value_at(std::uint32_t order) const {
  const auto after = std::upper_bound(
      services_entries_.begin(), services_entries_.end(), order,
      [](std::uint32_t wanted, const ServicesEntry& entry) { return wanted < entry.first_value; });
  const ServicesEntry& holder = *std::prev(after);
  return {holder.entry, order - holder.first_value};
}

void RSMChecks::warn_repeated(std::string_view name, const std::uint32_t* first,
                              const std::uint32_t* last) {
  // An empty name has a warning of its own.
  if (name.empty()) return;
  // The placement read last gives the service its attributes: each earlier
  // naming is said to be overridden by it.
  const auto [last_entry, last_index] = value_at(*std::prev(last));
  const std::string last_name(last_entry->full_name);
  const ConfigRelatedLocation named_last =
      findings_.related_at(last_name, last_index, "named again here");
  const std::string overriding = "\" is named again by " + last_name +
                                 ReadFindings::line_note(named_last) +
                                 ", which is read later and gives the service its attributes";
  // Stops before the last naming, which is the one that takes effect: orders 0, 4 and 7 give
  // warnings at 0 and 4, both pointing to 7, and a name given once gives none.
  for (const std::uint32_t* earlier = first; earlier + 1 != last; ++earlier) {
    const auto [entry, index] = value_at(*earlier);
    findings_.warn("duplicate-service", "service \"" + std::string(name) + overriding,
                   std::string(entry->full_name), index, {named_last});
  }
}

void RSMChecks::finish(RSMServiceTable::Update& table) {
  if (!findings_.collecting()) return;
  for (const ServicesEntry& services : services_entries_) {
    // The warning about the misnamed group already explains why these services are misplaced.
    if (services.below_misnamed) continue;
    const RSMEntry* entry = services.entry;
    const std::string entry_name(entry->full_name);
    if (entry->kernel.empty()) {
      findings_.warn("misplaced-services",
                     "services entry " + entry_name + " is in no place the reader understands (" +
                         rsm_patterns_of(entry->name, ", ") +
                         "); its services get empty attributes",
                     entry_name);
    }
    const RSMGroup& group = *entry->group;
    // The entry's node class is empty although its family group has one by now, which shows that
    // the group received it after the entry was placed.
    if (is_family_group(group) && entry->node_class.empty() && !group.nodeClass.empty()) {
      const std::string node_class_name(rsm_rule_of(RSMPlacement::kFamilyNodeClass).name);
      // Swaps the last component of the name, so "RSM.remote.families.core.services" leads to the
      // node class entry of the same family.
      const std::string node_class_entry =
          entry_name.substr(0, entry_name.size() - entry->name.size()) + node_class_name;
      const ConfigRelatedLocation given = findings_.related_at(
          node_class_entry, ReadFindings::kWholeEntry, node_class_name + " given here");
      findings_.warn("services-before-node-class",
                     "the services of family \"" + std::string(group.name) + "\" come before its " +
                         node_class_name + ReadFindings::line_note(given) +
                         ", so they keep an empty node class instead of \"" +
                         std::string(group.nodeClass) + "\"",
                     entry_name, ReadFindings::kWholeEntry, {given});
    }
  }
  // The orders handed to the callback are looked up in services_entries_, so this must follow the
  // last note_value.
  table.finish([this](std::string_view name, const std::uint32_t* first,
                      const std::uint32_t* last) { warn_repeated(name, first, last); });
}

}  // namespace QSK::Framework::Remoting
