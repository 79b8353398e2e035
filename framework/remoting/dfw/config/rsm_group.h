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

struct RSMGroup {
  RSMGroup* parent = nullptr;  // none for the root
  std::string full_name;       // nothing fills it
  std::string name;
  std::string execType;
  std::string family;
  std::string nodeClass;
  std::map<std::string, std::unique_ptr<RSMGroup>> children;  // byte order of names
  std::vector<std::unique_ptr<RSMVariable>> variables;        // the "services" variables
};

struct RSMVariable {
  RSMGroup* group = nullptr;
  std::string full_name;
  std::string name;
  std::string value;
  ServiceAttributes attributes;
};

// Service name (or name pattern) to its attributes, in byte order of names.
using RSMServiceTable = std::map<std::string, ServiceAttributes>;

// Builds a result of the reader's message table from a code and up to four
// texts (the first empty text ends the list).
using ResultFacility = std::function<QSKResult_22_9(std::int32_t code, const std::string&,
                                                    const std::string&, const std::string&,
                                                    const std::string&)>;

// Places `variable` below `group` along `components` (from `first` on),
// making missing groups.
void insert_variable(RSMGroup& group, const QSKSequence<std::string>& components,
                     std::size_t first, std::unique_ptr<RSMVariable> variable,
                     RSMServiceTable& table);
// Makes the child `name` of `group` and returns it.
RSMGroup& add_child_group(RSMGroup& group, const std::string& name);
// Attaches `variable` to `group`: a "services" variable stays and sets its
// value's table entry; any other is dropped after its effect on the group.
void attach_variable(RSMGroup& group, std::unique_ptr<RSMVariable> variable,
                     RSMServiceTable& table);
// Applies the placement rules to the variable's group; true for "services".
bool resolve_service_attributes(RSMVariable& variable);
const RSMGroup* find_child_group(const RSMGroup& group, const std::string& name);
bool is_execution_type(std::string_view text);
// The structural check below "RSM": adds errors 105 and 106 to `errors`
// and counts them in `error_count`.
void validate_group(const RSMGroup& group, const ResultFacility& make_result,
                    const std::string& file_name, std::int32_t& error_count,
                    std::vector<QSKResult_22_9>& errors);

void dump_group(const RSMGroup& group, int level);
void dump_variable(const RSMVariable& variable, int level);
void print_service(const std::string& name, const ServiceAttributes& attributes);
bool has_wildcard(std::string_view text);
void print_indent(int level);

}  // namespace QSK::Framework::Remoting
