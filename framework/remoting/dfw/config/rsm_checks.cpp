#include "framework/remoting/dfw/config/rsm_checks.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace QSK::Framework::Remoting {

void RSMChecks::note_value(const RSMEntry& entry, std::size_t index, std::string_view value) {
  const RSMEntryUse use = rsm_entry_use(entry);
  if (index == 0 && use == RSMEntryUse::kNone) {
    const std::string entry_name(entry.full_name);
    findings_.warn("unknown-name",
                   "\"" + std::string(entry.name) + "\" is a name the reader does not use (only " +
                       rsm_variables_text() + "); entry " + entry_name + " has no effect",
                   entry_name);
  }
  if (use != RSMEntryUse::kServices) return;
  // Every services value goes to the service table, in this order.
  if (index == 0) services_entries_.push_back({&entry, services_values_});
  ++services_values_;
  if (value.empty()) {
    const std::string entry_name(entry.full_name);
    findings_.warn("empty-service-name", "an empty service name in " + entry_name, entry_name,
                   index);
  }
}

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
  const std::string overriding = "\" is named again by " + last_name +
                                 findings_.line_note(last_name, last_index) +
                                 ", which is read later and gives the service its attributes";
  for (const std::uint32_t* earlier = first; earlier + 1 != last; ++earlier) {
    const auto [entry, index] = value_at(*earlier);
    findings_.warn("duplicate-service", "service \"" + std::string(name) + overriding,
                   std::string(entry->full_name), index);
  }
}

void RSMChecks::finish(RSMServiceTable::Update& table) {
  if (!findings_.collecting()) return;
  for (const ServicesEntry& services : services_entries_) {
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
    if (is_family_group(group) && entry->nodeClass.empty() && !group.nodeClass.empty()) {
      const std::string node_class_entry =
          entry_name.substr(0, entry_name.size() - entry->name.size()) +
          std::string(rsm_rule_of(RSMPlacement::kFamilyNodeClass).name);
      findings_.warn("services-before-node-class",
                     "the services of family \"" + std::string(group.name) + "\" come before its " +
                         std::string(rsm_rule_of(RSMPlacement::kFamilyNodeClass).name) +
                         findings_.line_note(node_class_entry) +
                         ", so they keep an empty node class instead of \"" +
                         std::string(group.nodeClass) + "\"",
                     entry_name);
    }
  }
  table.finish([this](std::string_view name, const std::uint32_t* first,
                      const std::uint32_t* last) { warn_repeated(name, first, last); });
}

}  // namespace QSK::Framework::Remoting
