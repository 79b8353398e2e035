/*
 * Writes the non-empty fields of a ServiceAttributes as key=value entries separated by commas. One
 * table fixes both the keys and their order, and service_attribute_to_string walks it twice, first
 * to measure and then to build.
 */
#include <string>
#include <string_view>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/trace.h"

namespace QSK::Framework::Remoting {
namespace {

// Ties a key text to the member it describes, so a new field needs only a new table row. The
// prefix carries the separating comma.
struct AttributeKey {
  std::string_view prefix;
  std::string ServiceAttributes::*field;
};

// Output order; serviceTable leads although it is declared last.
constexpr AttributeKey kAttributeKeys[] = {
    {",serviceTable=", &ServiceAttributes::serviceTable},
    {",sa.arch=", &ServiceAttributes::arch},
    {",sa.kernel=", &ServiceAttributes::kernel},
    {",sa.family=", &ServiceAttributes::family},
    {",sa.osType=", &ServiceAttributes::osType},
    {",sa.numCPUs=", &ServiceAttributes::numCPUs},
    {",sa.memSize=", &ServiceAttributes::memSize},
    {",sa.memAvail=", &ServiceAttributes::memAvail},
    {",sa.load=", &ServiceAttributes::load},
    {",sa.nodeClass=", &ServiceAttributes::nodeClass},
    {",sa.appKey=", &ServiceAttributes::appKey},
    {",sa.callerPid=", &ServiceAttributes::callerPid},
};

}  // namespace

std::string service_attribute_to_string(const ServiceAttributes& attributes) {
  // Counts the first comma too, so the reservation is one character above the need: 14 for
  // "sa.arch=win64", which has 13.
  std::size_t size = 0;
  for (const auto& key : kAttributeKeys) {
    const std::string& value = attributes.*key.field;
    if (!value.empty()) size += key.prefix.size() + value.size();
  }
  std::string result;
  result.reserve(size);
  for (const auto& key : kAttributeKeys) {
    const std::string& value = attributes.*key.field;
    if (value.empty()) continue;
    // The first entry goes without its leading comma.
    result += result.empty() ? key.prefix.substr(1) : key.prefix;
    // Copied without escaping, so a comma or equals sign in a value stays as it is.
    result += value;
  }
  DFW_TRACE(trace_category::UT, "sa_string[" << result << "]");
  return result;
}

}  // namespace QSK::Framework::Remoting
