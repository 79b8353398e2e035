// The usual alternative: Boost.PropertyTree's XML reader, walked into the
// records that the component hands back (RSMService in name order,
// NodeClassInfo, SDAddrInfo with numeric addresses checked, RKPathInfo), so
// that both sides build the same output.
//
//   alternative_ptree rsm|ncc|dsc|sdc FILE REPEATS
#include <boost/algorithm/string/trim.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/e2e/timing.h"
#include "framework/remoting/dfw/generated/dfwconfigreader_types.h"

namespace {

using Tree = boost::property_tree::ptree;

using QSK::Framework::Remoting::NodeClassInfo;
using QSK::Framework::Remoting::RKPathInfo;
using QSK::Framework::Remoting::RSMService;
using QSK::Framework::Remoting::SDAddrInfo;
using QSK::Framework::Remoting::ServiceAttributes;

// Calls visit(path components, value) for every leaf below `tree`.
template <typename Visit>
void walkLeaves(const Tree& tree, std::vector<std::string>& path, Visit& visit) {
  // One path vector serves the whole recursion: a name is pushed before its child is handled and
  // popped afterwards, so siblings see the same prefix and a visitor must copy what it keeps.
  // Components start below the tree passed in, so a service directly under an execution type
  // arrives as RSM, remote, services.
  for (const auto& [name, child] : tree) {
    if (name == "<xmlattr>") continue;
    path.push_back(name);
    if (child.empty()) {
      visit(path, child.data());
    } else {
      walkLeaves(child, path, visit);
    }
    path.pop_back();
  }
}

// The map keyed by service name removes duplicates and puts the records in byte order of the
// names.
std::size_t readRsm(const Tree& root) {
  std::map<std::string, ServiceAttributes> services;
  std::map<std::string, std::string> familyNodeClass;
  std::vector<std::string> path;
  auto visit = [&](const std::vector<std::string>& p, std::string value) {
    boost::algorithm::trim(value);
    const std::size_t n = p.size();
    // For RSM, remote, families, core, node_class_name, n is 5 and p[n - 2] is the family core.
    // The node class is looked up as each service is met, so within a family this element has to
    // come before the services; otherwise they get an empty node class.
    if (n >= 5 && p[n - 3] == "families" && p[n - 1] == "node_class_name") {
      familyNodeClass[p[n - 2]] = value;
    } else if (p[n - 1] == "services") {
      ServiceAttributes service;
      if (n >= 3) service.kernel = p[n - 2];
      // The deeper placements replace the kernel set just above. In RSM, remote, services, p[n -
      // 2] is the execution type, but in RSM, remote, node_classes, nc2, services it is nc2, and
      // the execution type is p[n - 4].
      if (n >= 5 && p[n - 3] == "families") {
        service.kernel = p[n - 4];
        service.family = p[n - 2];
        service.nodeClass = familyNodeClass[p[n - 2]];
      } else if (n >= 5 && p[n - 3] == "node_classes") {
        service.kernel = p[n - 4];
        service.nodeClass = p[n - 2];
      }
      // A name met again replaces its earlier attributes, so the last placement in the document
      // wins.
      services.insert_or_assign(std::move(value), std::move(service));
    }
  };
  walkLeaves(root.get_child("configuration"), path, visit);
  std::vector<RSMService> records;
  records.reserve(services.size());
  for (const auto& [name, attributes] : services) records.push_back({name, attributes});
  return records.size();
}

std::size_t readNcc(const Tree& root) {
  std::map<std::string, NodeClassInfo> classes;
  std::vector<std::string> path;
  auto visit = [&](const std::vector<std::string>& p, std::string value) {
    if (p.size() < 2) return;
    // All leaves that share p[1] fill one slot, whichever comes first; the defaults are set only
    // when the slot is new, so a later leaf does not undo an earlier one.
    auto [slot, inserted] = classes.try_emplace(p[1]);
    NodeClassInfo& nc = slot->second;
    if (inserted) {
      nc.nodeClass = p[1];
      nc.maxProcesses = 64;
    }
    if (p.back() == "max_processes") {
      nc.maxProcesses = static_cast<int>(std::strtoll(value.c_str(), nullptr, 10));
    } else if (p.back() == "description") {
      boost::algorithm::trim(value);
      nc.description = std::move(value);
    }
  };
  walkLeaves(root.get_child("configuration"), path, visit);
  std::vector<NodeClassInfo> records;
  records.reserve(classes.size());
  for (auto& [name, nc] : classes) records.push_back(std::move(nc));
  return records.size() + 3;
}

// Splits "::1!7000" into host ::1 and port 7000. A half with no '!' or with more than one is
// refused. The outputs are written before the address is checked, so they mean something only when
// the result is true.
bool parseAddress(std::string_view half, std::string& host, int& port) {
  const auto bang = half.find('!');
  if (bang == std::string_view::npos || half.find('!', bang + 1) != std::string_view::npos) {
    return false;
  }
  host.assign(half.substr(0, bang));
  port = std::atoi(std::string(half.substr(bang + 1)).c_str());
  boost::system::error_code error;
  // make_address takes numeric IPv4 or IPv6 text and does no name lookup, so localhost is refused.
  // The error_code overload reports this without throwing.
  boost::asio::ip::make_address(host, error);
  return !error;
}

std::size_t readDsc(const Tree& root) {
  std::vector<SDAddrInfo> servers;
  std::vector<std::string> path;
  auto visit = [&](const std::vector<std::string>&, std::string value) {
    boost::algorithm::trim(value);
    const auto comma = value.find(',');
    if (comma == std::string::npos) return;
    SDAddrInfo server;
    // The view refers to the storage of value, so cutting it in two copies nothing; value must
    // stay unchanged while the halves are parsed.
    const std::string_view text = value;
    // Both halves must parse for a record to be kept; a failed first half skips the second.
    if (parseAddress(text.substr(0, comma), server.firstHost, server.firstPort) &&
        parseAddress(text.substr(comma + 1), server.secondHost, server.secondPort)) {
      servers.push_back(std::move(server));
    }
  };
  walkLeaves(root.get_child("configuration"), path, visit);
  return servers.size();
}

std::size_t readSdc(const Tree& root) {
  std::vector<RKPathInfo> variables;
  std::vector<std::string> path;
  auto visit = [&](const std::vector<std::string>& p, std::string value) {
    boost::algorithm::trim(value);
    std::string name;
    // Joins the path with dots, so rk_paths and var0 become rk_paths.var0; the empty test keeps a
    // dot from leading the name.
    for (const auto& component : p) name += (name.empty() ? "" : ".") + component;
    variables.push_back({std::move(name), std::move(value)});
  };
  walkLeaves(root.get_child("configuration"), path, visit);
  return variables.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: alternative_ptree rsm|ncc|dsc|sdc FILE REPEATS\n");
    return 2;
  }
  const std::string_view kind = argv[1];
  const std::string path = argv[2];
  // A kind other than rsm, ncc or dsc is read as sdc.
  std::size_t (*walk)(const Tree&) = kind == "rsm"   ? readRsm
                                     : kind == "ncc" ? readNcc
                                     : kind == "dsc" ? readDsc
                                                     : readSdc;
  QSK::Bench::reportMedian(std::atoi(argv[3]), [&] {
    // The tree is local to the work, so each repeat pays for reading, parsing, walking and freeing
    // it. read_xml is called without its trimming flag, which is why the visitors trim the values
    // themselves.
    Tree root;
    boost::property_tree::read_xml(path, root);
    return walk(root);
  });
  return 0;
}
