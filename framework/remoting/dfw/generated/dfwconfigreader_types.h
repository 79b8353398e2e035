// The records of the configuration reader interface.
#pragma once

#include <cstdint>
#include <string>

namespace QSK::Framework::Remoting {

// Where and how a service runs. Every field may be empty ("not given");
// values are kept as texts exactly as given.
struct ServiceAttributes {
  std::string arch;
  std::string kernel;
  std::string family;
  std::string osType;
  std::string numCPUs;
  std::string memSize;
  std::string memAvail;
  std::string load;
  std::string nodeClass;
  std::string appKey;
  std::string callerPid;
  std::string serviceTable;

  friend bool operator==(const ServiceAttributes&, const ServiceAttributes&) = default;
};

// One service of the RSM file.
struct RSMService {
  std::string serviceName;
  ServiceAttributes attributes;

  friend bool operator==(const RSMService&, const RSMService&) = default;
};

// The two addresses of one SD server.
struct SDAddrInfo {
  bool flag = false;
  std::string hostName;
  std::int32_t ipVersion = 0;
  std::string firstHost;
  std::int32_t firstPort = 0;
  std::string secondHost;
  std::int32_t secondPort = 0;

  friend bool operator==(const SDAddrInfo&, const SDAddrInfo&) = default;
};

// One RK-server path variable.
struct RKPathInfo {
  std::string variable;
  std::string value;

  friend bool operator==(const RKPathInfo&, const RKPathInfo&) = default;
};

// One node class.
struct NodeClassInfo {
  std::string nodeClass;
  std::int32_t maxProcesses = 0;
  std::int32_t numProcesses = 0;
  std::int32_t spareCount = 0;
  std::int32_t totProcesses = 0;
  std::string description;

  friend bool operator==(const NodeClassInfo&, const NodeClassInfo&) = default;
};

}  // namespace QSK::Framework::Remoting
