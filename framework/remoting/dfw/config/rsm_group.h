// The RSM group tree: entries of the RSM file placed by their dotted names,
// the service table filled from the entries named "services", the structural
// check and the dumps.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/remoting/dfw/generated/dfwconfigreader_types.h"
#include "qsk/result.h"
#include "qsk/sequence.h"

namespace QSK::Framework::Remoting {

struct RSMVariable;

// The name of the root group that read_rsm makes.
inline constexpr const char* kRsmRootGroupName = "_root_";

// One node of the tree. A group owns its children and its variables; the
// reader object owns the root. Not thread-safe.
struct RSMGroup {
  RSMGroup() = default;
  RSMGroup(const RSMGroup&) = delete;
  RSMGroup& operator=(const RSMGroup&) = delete;
  // Destroys the subtree without recursion: an entry name may hold any number
  // of dots, so a tree may be deeper than the stack.
  ~RSMGroup();

  RSMGroup* parent = nullptr;  // none for the root
  std::string full_name;       // nothing fills it
  std::string name;
  std::string execType;
  std::string family;
  std::string nodeClass;
  std::map<std::string, std::unique_ptr<RSMGroup>> children;  // byte order of names
  std::vector<std::unique_ptr<RSMVariable>> variables;        // the "services" variables
};

// One value of one entry.
struct RSMVariable {
  RSMGroup* group = nullptr;  // set when attached
  std::string full_name;
  std::string name;
  std::string value;
  ServiceAttributes attributes;
};

// Service name (or name pattern) to its attributes, in byte order of names.
using RSMServiceTable = std::map<std::string, ServiceAttributes>;

// Builds a result of the reader's message table from a code and up to four
// texts (the first empty text ends the list).
using ResultFacility =
    std::function<QSKResult_22_9(std::int32_t code, const std::string&, const std::string&,
                                 const std::string&, const std::string&)>;

// Entry placement. None of these fail; they use no framework service beyond
// the kernel library's text helpers. The caller owns the tree and the table.

// Places one value of the entry `entry_name` in the tree below `root`: the
// components before the last name the groups (made when missing), the last
// one names the variable. A name without any "." attaches its variable to
// `root` itself; empty components (a doubled or trailing ".") are groups or
// variables with an empty name. Neither case fails: a group without a parent
// or grandparent counts as one with an empty name, so no placement rule fires
// for it, and a "services" variable attached to the root enters the table
// with empty attributes.
void add_entry_value(RSMGroup& root, const std::string& entry_name, const std::string& value,
                     RSMServiceTable& table);
// Where the values of one entry go: the group that its name leads to and
// the variable name. Found once for all values of a list entry.
struct RSMEntryPlace {
  RSMGroup* group = nullptr;
  std::string full_name;  // the entry name
  std::string name;       // its last component
};
// The first half of add_entry_value: splits `entry_name` and finds its group
// below `root`, making missing groups.
RSMEntryPlace place_entry(RSMGroup& root, const std::string& entry_name);
// The second half of add_entry_value, for one value of a placed entry.
void add_placed_value(const RSMEntryPlace& place, std::string value, RSMServiceTable& table);
// Places `variable` below `group` along `components` (from `first` on),
// making missing groups, and attaches it there.
void insert_variable(RSMGroup& group, const QSKSequence<std::string>& components, std::size_t first,
                     std::unique_ptr<RSMVariable> variable, RSMServiceTable& table);
// Makes the child `name` of `group` and returns it; an existing child of that
// name is returned unchanged.
RSMGroup& add_child_group(RSMGroup& group, const std::string& name);
// Attaches `variable` to `group`: a "services" variable stays and sets its
// value's table entry (overwriting an earlier one); any other is dropped after
// its effect on the group.
void attach_variable(RSMGroup& group, std::unique_ptr<RSMVariable> variable,
                     RSMServiceTable& table);
// Applies the placement rules to the variable's group; true for "services",
// whose attributes then hold the group's execution type, family and node
// class. REQUIRES: variable.group is set.
bool resolve_service_attributes(RSMVariable& variable);
// The child named exactly `name`, or null.
const RSMGroup* find_child_group(const RSMGroup& group, const std::string& name);
// True for "local", "localunique", "remote", "remoteunique" and "client".
bool is_execution_type(std::string_view text);
// The structural check, called on the group "RSM": appends errors 105 and 106
// (built by `make_result`) to `errors` in depth-first order and adds their
// number to `error_count`. Never stops early.
void validate_group(const RSMGroup& group, const ResultFacility& make_result,
                    const std::string& file_name, std::int32_t& error_count,
                    std::vector<QSKResult_22_9>& errors);

// The dumps, written to standard output without a trace-line prefix.
// dump_variable also emits the "UT" trace line of service_attribute_to_string.
void dump_group(const RSMGroup& group, int level);
void dump_variable(const RSMVariable& variable, int level);
void print_service(const std::string& name, const ServiceAttributes& attributes);
// True when `text` holds "*" or "?".
bool has_wildcard(std::string_view text);
// Two blanks per level; nothing for a level of 0 or below.
void print_indent(int level);

}  // namespace QSK::Framework::Remoting
