/*
 * Turns the chain of element names above the cursor into a set of places, then asks the reader's
 * rules table about that set. Hover and completion both go through the same place computation, so
 * the names a hover lists as known are the ones completion offers there. Hover then words the
 * matched rule by its placement, filling in the execution type, family and node class found in the
 * chain. Nothing is kept between calls.
 */
#include "tools/dfwconfig/lsp/rsm_help.h"

#include <string_view>

#include "framework/remoting/dfw/config/rsm_rules.h"

namespace QSK::Tools::DfwConfig::Lsp {
namespace {

namespace Remoting = Framework::Remoting;

// The places of a child of the innermost of `ancestors` (the entry's
// components above it; none: a child of the document element).
std::uint32_t placesBelow(const std::vector<std::string>& ancestors) {
  if (ancestors.empty()) return Remoting::rsm_places_named({}, {}, true);
  // With a single ancestor the grandparent is passed as empty. The view points into `ancestors`,
  // which outlives the call.
  const std::string_view grandparent = ancestors.size() >= 2
                                           ? std::string_view(ancestors[ancestors.size() - 2])
                                           : std::string_view();
  return Remoting::rsm_places_named(ancestors.back(), grandparent, false);
}

// The component after `group` in `ancestors` (the family in "families"),
// or empty.
std::string after(const std::vector<std::string>& ancestors, std::string_view group) {
  // Stops one short of the end: a group that is itself the innermost ancestor has no member yet,
  // so the result is empty. The first match wins.
  for (std::size_t i = 0; i + 1 < ancestors.size(); ++i) {
    if (ancestors[i] == group) return ancestors[i + 1];
  }
  return {};
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "`" : ", `") + name + "`";
  return text;
}

}  // namespace

std::vector<std::string> rsmNamesAt(const XmlPlace& place) {
  return Remoting::rsm_names_at(placesBelow(place.ancestors));
}

std::string rsmHover(const XmlPlace& place) {
  // Dereferenced unchecked, so callers must test `place.name` first, as the server's hover does.
  const std::string& name = *place.name;
  const std::uint32_t places = placesBelow(place.ancestors);
  const Remoting::RSMRule* rule = Remoting::rsm_rule_at(name, place.leaf, places);
  if (rule == nullptr) {
    return "`" + name + "`: the reader does nothing with this name here. It knows here: " +
           joined(Remoting::rsm_names_at(places)) + ".";
  }
  // For ancestors RSM, T, families, F this gives type T, and `family` below becomes F while
  // `nodeClass` stays empty. Under another first ancestor the type stays empty.
  const std::string type = place.ancestors.size() >= 2 && place.ancestors[0] == "RSM"
                               ? place.ancestors[1]
                               : std::string();
  const std::string family = after(place.ancestors, "families");
  const std::string nodeClass = after(place.ancestors, "node_classes");
  std::string text;
  switch (rule->placement) {
    case Remoting::RSMPlacement::kExecutionType:
      text = "Execution type `" + name + "`";
      if (!Remoting::is_execution_type(name)) text += " (not one that the framework runs)";
      break;
    case Remoting::RSMPlacement::kFamily:
      text = "Family `" + name + "` of execution type `" + type + "`";
      break;
    case Remoting::RSMPlacement::kNodeClass:
      text = "Node class `" + name + "` of execution type `" + type + "`";
      break;
    case Remoting::RSMPlacement::kServices:
      text = "Services: each value is a service of execution type `" + type + "`";
      // Services directly under an execution type have neither part added.
      if (!family.empty()) {
        text += ", family `" + family + "` and the family's node class (from its node_class_name " +
                "when that comes first)";
      }
      if (!nodeClass.empty()) text += ", node class `" + nodeClass + "`";
      break;
    case Remoting::RSMPlacement::kFamilyNodeClass:
      text = "The node class of family `" + family + "`: the services after it get it";
      break;
    case Remoting::RSMPlacement::kNone:
      text = "`" + name + "`";
      break;
  }
  return text + "\n\nEntries: `" + std::string(rule->pattern) + "`";
}

}  // namespace QSK::Tools::DfwConfig::Lsp
