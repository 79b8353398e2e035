/*
 * Explains an element of an NCC file from its path of names and offers the names that fit at a
 * place. The second component of a path is the node class and the last one of a leaf is the
 * attribute, so the hover chooses its text by the number of components and by whether the element
 * is a leaf. Limits and descriptions are taken from the records of the last read, with the
 * reader's defaults as the answer where there is no record.
 */
#include "tools/dfwconfig/lsp/ncc_help.h"

#include <algorithm>
#include <string_view>

#include "framework/remoting/dfw/config/ncc_names.h"

namespace QSK::Tools::DfwConfig::Lsp {
namespace {

namespace Remoting = Framework::Remoting;
using Remoting::NodeClassInfo;

std::string code(std::string_view name) { return "`" + std::string(name) + "`"; }

// The record of `nodeClass` in `records`: the last of its name, so that the
// file's own comes before a built-in one of the same name.
const NodeClassInfo* recordOf(const std::vector<NodeClassInfo>& records,
                              std::string_view nodeClass) {
  for (auto record = records.rbegin(); record != records.rend(); ++record) {
    if (record->nodeClass == nodeClass) return &*record;
  }
  return nullptr;
}

// What the reader gives a node class whose entries set neither attribute.
std::string defaults() {
  return "the limit " + std::to_string(Remoting::kNccDefaultMaxProcesses) +
         " and a description of the local host, unless its entries set them";
}

// The limit and description that `records` give `nodeClass`.
std::string factsOf(const std::vector<NodeClassInfo>* records, std::string_view nodeClass) {
  // No read at all and a read without this node class both end in a null `record` and get the same
  // answer.
  const NodeClassInfo* record = records ? recordOf(*records, nodeClass) : nullptr;
  if (record == nullptr) {
    return "The reader gives it " + defaults() +
           " (the last read of this text has no record of it: see its diagnostics).";
  }
  std::string text = "- process limit: " + std::to_string(record->maxProcesses);
  if (record->maxProcesses == Remoting::kNccDefaultMaxProcesses) text += " (the default)";
  // The built-in records come first: the first of the default node class's
  // name is the reader's own.
  const auto builtIn =
      std::find_if(records->begin(), records->end(), [](const NodeClassInfo& candidate) {
        // This search runs from the front and `recordOf` from the back, so when the file redefines
        // the default node class the two find different records of one name.
        return candidate.nodeClass == Remoting::kNccDefaultNodeClass;
      });
  text += "\n- description: \"" + record->description + "\"";
  // The built-in record is compared with by address first: its description would trivially equal
  // itself. For another record, equal text means that it has the default description.
  if (builtIn != records->end() && record != &*builtIn &&
      record->description == builtIn->description) {
    text += " (the default, as this host makes it)";
  }
  return text;
}

std::string attributes() {
  return code(Remoting::kNccMaxProcesses) + ", " + code(Remoting::kNccDescription);
}

}  // namespace

std::vector<std::string> nccNamesAt(const XmlPlace& place) {
  if (place.ancestors.empty()) return {Remoting::kNccGroup};
  // Directly below the first component the children are node classes, whose names are free, so
  // nothing is offered there. From two ancestors on, the second is the node class; below the
  // system node class nothing is offered either, as the reader ignores its entries.
  if (place.ancestors.size() < 2 || place.ancestors[1] == Remoting::kNccSystemNodeClass) return {};
  return {Remoting::kNccMaxProcesses, Remoting::kNccDescription};
}

std::string nccHover(const XmlPlace& place, const std::vector<NodeClassInfo>* records) {
  std::vector<std::string> components = place.ancestors;
  // `place.name` must be set, as it is dereferenced unchecked. With it appended, the path of a
  // leaf GROUP.NAME.ATTRIBUTE has three components.
  components.push_back(*place.name);
  const std::string& name = components.back();
  if (place.leaf && components.size() < 2) {
    return "Entry " + code(name) + " names no node class (" + Remoting::kNccGroup +
           ".NAME.ATTRIBUTE): the reader ignores it.";
  }
  if (!place.leaf && components.size() == 1) {
    return "The first component of the entries below: the reader does not examine it (node "
           "classes are written under " +
           code(Remoting::kNccGroup) +
           "). The second names the node class, the last the attribute: " + attributes() + ".";
  }
  // The two cases above have returned for each path of one component, so a second one exists here.
  const std::string& nodeClass = components[1];
  // This comes before the other cases because it holds at any depth: neither the node class itself
  // nor anything below it has an effect.
  if (nodeClass == Remoting::kNccSystemNodeClass) {
    return "Node class " + code(nodeClass) +
           " is built in and cannot be changed: the reader ignores " +
           (place.leaf ? "this entry." : "the entries below.");
  }
  if (!place.leaf && components.size() == 2) {
    return "Node class " + code(nodeClass) + "\n\n" + factsOf(records, nodeClass);
  }
  // A path that is no leaf has at least three components here, those of one and two having been
  // answered above.
  if (!place.leaf) {
    return code(name) + ": the reader does not examine the components between the node class " +
           "and the attribute; the entries below set attributes of node class " + code(nodeClass) +
           " by their last component.";
  }
  // Only leaves of two or more components get this far. With exactly two, `name` and `nodeClass`
  // are the same component, so for GROUP.FOO the last branch says that FOO is no attribute and
  // that the entry creates node class FOO.
  std::string text;
  if (name == Remoting::kNccMaxProcesses) {
    text = "The process limit of node class " + code(nodeClass) +
           ": an integer (type=\"int\"); without it " +
           std::to_string(Remoting::kNccDefaultMaxProcesses) + ".";
  } else if (name == Remoting::kNccDescription) {
    text = "The description of node class " + code(nodeClass) +
           ", blanks around it removed; without it a text describing the local host.";
  } else {
    text = code(name) + " is no attribute of a node class (" + attributes() +
           "): the entry creates node class " + code(nodeClass) +
           " with the defaults and changes nothing else.";
  }
  return text + "\n\nNode class " + code(nodeClass) + "\n\n" + factsOf(records, nodeClass);
}

}  // namespace QSK::Tools::DfwConfig::Lsp
