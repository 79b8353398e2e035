#include "framework/remoting/dfw/config/rsm_checks.h"

namespace QSK::Framework::Remoting {

void RSMChecks::note_value(const RSMEntry& entry, std::size_t index, std::string_view value) {
  const std::string entry_name(entry.full_name);
  const RSMEntryUse use = rsm_entry_use(entry);
  if (index == 0 && use == RSMEntryUse::kNone) {
    findings_.warn("unknown-name",
                   "\"" + std::string(entry.name) +
                       "\" is a name the reader does not use (only services, and node_class_name "
                       "in a family); entry " +
                       entry_name + " has no effect",
                   entry_name);
  }
  if (use != RSMEntryUse::kServices) return;
  if (index == 0) services_entries_.push_back(&entry);
  if (value.empty()) {
    findings_.warn("empty-service-name", "an empty service name in " + entry_name, entry_name,
                   index);
    return;
  }
  auto found = services_.find(value);
  if (found == services_.end()) {
    found = services_.emplace(std::string(value), std::vector<Occurrence>()).first;
  }
  found->second.push_back({&entry, index});
}

void RSMChecks::finish() {
  if (!findings_.collecting()) return;
  for (const RSMEntry* entry : services_entries_) {
    const std::string entry_name(entry->full_name);
    if (entry->kernel.empty()) {
      findings_.warn("misplaced-services",
                     "services entry " + entry_name +
                         " is in no place the reader understands (RSM.TYPE.services, "
                         "RSM.TYPE.families.FAMILY.services, RSM.TYPE.node_classes.CLASS."
                         "services); its services get empty attributes",
                     entry_name);
    }
    const RSMGroup& group = *entry->group;
    if (is_family_group(group) && entry->nodeClass.empty() && !group.nodeClass.empty()) {
      const std::string node_class_entry =
          entry_name.substr(0, entry_name.size() - entry->name.size()) + "node_class_name";
      findings_.warn("services-before-node-class",
                     "the services of family \"" + std::string(group.name) +
                         "\" come before its node_class_name" +
                         findings_.line_note(node_class_entry) +
                         ", so they keep an empty node class instead of \"" +
                         std::string(group.nodeClass) + "\"",
                     entry_name);
    }
  }
  // Where a service is named again, the placement read last gives its
  // attributes: each earlier naming is said to be overridden by it.
  for (const auto& [service, occurrences] : services_) {
    if (occurrences.size() < 2) continue;
    const Occurrence& last = occurrences.back();
    const std::string last_entry(last.entry->full_name);
    for (std::size_t i = 0; i + 1 < occurrences.size(); ++i) {
      const std::string entry_name(occurrences[i].entry->full_name);
      findings_.warn("duplicate-service",
                     "service \"" + service + "\" is named again by " + last_entry +
                         findings_.line_note(last_entry, last.index) +
                         ", which is read later and gives the service its attributes",
                     entry_name, occurrences[i].index);
    }
  }
}

}  // namespace QSK::Framework::Remoting
