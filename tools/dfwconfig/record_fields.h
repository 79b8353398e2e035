// The fields of the reader's records, named as the component's data model
// names them, for the JSON and table writers.
#pragma once

#include <variant>

#include "framework/remoting/dfw/generated/dfwconfigreader_types.h"
#include "tools/dfwconfig/operations.h"

namespace QSK::Tools::DfwConfig {

// Each visitFields calls visit(group, name, value) once per field, in
// declaration order. `group` is "attributes" for the ServiceAttributes of an
// RSMService and null otherwise; `value` is a std::string, std::int32_t or
// bool.
template <typename Visitor>
void visitFields(const Framework::Remoting::RSMService& record, Visitor&& visit) {
  constexpr const char* kGroup = "attributes";
  const Framework::Remoting::ServiceAttributes& a = record.attributes;
  visit(nullptr, "serviceName", record.serviceName);
  visit(kGroup, "arch", a.arch);
  visit(kGroup, "kernel", a.kernel);
  visit(kGroup, "family", a.family);
  visit(kGroup, "osType", a.osType);
  visit(kGroup, "numCPUs", a.numCPUs);
  visit(kGroup, "memSize", a.memSize);
  visit(kGroup, "memAvail", a.memAvail);
  visit(kGroup, "load", a.load);
  visit(kGroup, "nodeClass", a.nodeClass);
  visit(kGroup, "appKey", a.appKey);
  visit(kGroup, "callerPid", a.callerPid);
  visit(kGroup, "serviceTable", a.serviceTable);
}

template <typename Visitor>
void visitFields(const Framework::Remoting::SDAddrInfo& record, Visitor&& visit) {
  visit(nullptr, "flag", record.flag);
  visit(nullptr, "hostName", record.hostName);
  visit(nullptr, "ipVersion", record.ipVersion);
  visit(nullptr, "firstHost", record.firstHost);
  visit(nullptr, "firstPort", record.firstPort);
  visit(nullptr, "secondHost", record.secondHost);
  visit(nullptr, "secondPort", record.secondPort);
}

template <typename Visitor>
void visitFields(const Framework::Remoting::RKPathInfo& record, Visitor&& visit) {
  visit(nullptr, "variable", record.variable);
  visit(nullptr, "value", record.value);
}

template <typename Visitor>
void visitFields(const Framework::Remoting::NodeClassInfo& record, Visitor&& visit) {
  visit(nullptr, "nodeClass", record.nodeClass);
  visit(nullptr, "maxProcesses", record.maxProcesses);
  visit(nullptr, "numProcesses", record.numProcesses);
  visit(nullptr, "spareCount", record.spareCount);
  visit(nullptr, "totProcesses", record.totProcesses);
  visit(nullptr, "description", record.description);
}

// Calls onRecord(record) for each record of `records`, in order.
template <typename OnRecord>
void forEachRecord(const RecordList& records, OnRecord&& onRecord) {
  std::visit(
      [&](const auto& sequence) {
        for (const auto& record : sequence) onRecord(record);
      },
      records);
}

}  // namespace QSK::Tools::DfwConfig
