// The RSM group tree from arbitrary entries: lines "name=value", each value
// stripped and placed as read_rsm places it, then the structural check on
// the group "RSM" when there is one, and the dumps (to the null device, with
// the "rr" and "UT" lines on).
//
// Beyond not crashing: every group is registered under its own name with
// its parent as parent, every service table entry comes from a "services"
// value, and the check counts what it lists, only errors 105 and 106, each
// naming the file first.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "framework/remoting/dfw/config/rsm_group.h"
#include "fuzz/fuzz_support.h"
#include "qsk/message_tables.h"
#include "qsk/string_utility.h"

namespace {

using QSK::Framework::Remoting::RSMGroup;
using QSK::Framework::Remoting::RSMServiceTable;

constexpr const char* kFileName = "/fuzz/RSM.xml";

// Walks the tree without recursion (entry names may nest deeply).
void check_tree(const RSMGroup& root) {
  std::vector<const RSMGroup*> pending = {&root};
  while (!pending.empty()) {
    const RSMGroup* group = pending.back();
    pending.pop_back();
    for (const auto& [name, child] : group->children) {
      QSK_FUZZ_CHECK(child->name == name, "group " << child->name << " registered as " << name);
      QSK_FUZZ_CHECK(child->parent == group, "group " << name << " has a foreign parent");
      pending.push_back(child.get());
    }
    for (const auto& variable : group->variables) {
      QSK_FUZZ_CHECK(variable->group == group && variable->name == "services",
                     "variable " << variable->full_name << " kept in group " << group->name);
    }
  }
}

void check_structure(const RSMGroup& rsm) {
  std::int32_t error_count = 0;
  std::vector<QSKResult_22_9> errors;
  const QSK::Framework::Remoting::ResultFacility make_result =
      [](std::int32_t code, const std::string& file, const std::string& text2,
         const std::string& text3, const std::string& text4) {
        QSK_FUZZ_CHECK(code == 105 || code == 106, "error code " << code);
        QSK_FUZZ_CHECK(file == kFileName, "the error names " << file);
        QSK_FUZZ_CHECK(text4.empty(), "a fourth text " << text4);
        QSK_FUZZ_CHECK(code == 106 || text3.empty(), "error 105 with a third text " << text3);
        QSKResult_22_9 result(code, QSK::Messages::kNoTable, code);
        for (const std::string* text : {&file, &text2, &text3}) result.addParam(*text);
        return result;
      };
  QSK::Framework::Remoting::validate_group(rsm, make_result, kFileName, error_count, errors);
  QSK_FUZZ_CHECK(error_count == static_cast<std::int32_t>(errors.size()),
                 error_count << " errors counted, " << errors.size() << " listed");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QSK::Fuzzing::discard_standard_output();
  QSK::Fuzzing::enable_trace("rr:UT");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& strings = QSK::StringUtility::baseStringUtilityInstance_22_9();
  RSMGroup root;
  root.name = QSK::Framework::Remoting::kRsmRootGroupName;
  RSMServiceTable table;
  std::set<std::string> services;
  for (const QSK::Fuzzing::NameValue& line :
       QSK::Fuzzing::name_value_lines(QSK::Fuzzing::as_text(data, size))) {
    std::string value(line.value);
    strings.strip(value);
    const std::string name(line.name);
    if (name == "services" || name.ends_with(".services")) services.insert(value);
    QSK::Framework::Remoting::add_entry_value(root, name, value, table);
  }
  check_tree(root);
  for (const auto& [service, attributes] : table) {
    QSK_FUZZ_CHECK(services.count(service) == 1, "table entry " << service << " from nowhere");
  }
  if (const RSMGroup* rsm = QSK::Framework::Remoting::find_child_group(root, "RSM")) {
    check_structure(*rsm);
  }

  QSK::Framework::Remoting::dump_group(root, 0);
  for (const auto& [service, attributes] : table) {
    QSK::Framework::Remoting::print_service(service, attributes);
  }
  return 0;
}
