// The records floor: reading an RSM file, parsing it into pugixml's DOM and
// building the same RSMService records that read_rsm returns (one per
// service name, in byte order of the names, the last placement of a name
// winning), nothing else: the least that any reader returning these records
// must do. It knows the placements only as well as the generated files need
// (services directly under an execution type, a family or a node class).
//
//   floor_records FILE REPEATS
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "bench/e2e/parsed_file.h"
#include "bench/e2e/timing.h"
#include "framework/remoting/dfw/generated/dfwconfigreader_types.h"

namespace {

using QSK::Framework::Remoting::RSMService;

struct Placement {
  std::string_view kernel;
  std::string_view family;
  std::string_view nodeClass;
};

struct Service {
  std::string_view name;
  Placement placement;
};

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\r\f\v";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The services below the execution-type element `type`, in document order.
void collect(pugi::xml_node type, std::vector<Service>& services) {
  const Placement direct{type.name(), {}, {}};
  for (pugi::xml_node child : type.children()) {
    const std::string_view name = child.name();
    if (name == "services") {
      services.push_back({trimmed(child.child_value()), direct});
      continue;
    }
    if (name != "families" && name != "node_classes") continue;
    for (pugi::xml_node group : child.children()) {
      Placement placement{type.name(), {}, {}};
      if (name == "node_classes") placement.nodeClass = group.name();
      if (name == "families") placement.family = group.name();
      for (pugi::xml_node leaf : group.children()) {
        const std::string_view leaf_name = leaf.name();
        if (leaf_name == "node_class_name" && name == "families") {
          placement.nodeClass = trimmed(leaf.child_value());
        } else if (leaf_name == "services") {
          services.push_back({trimmed(leaf.child_value()), placement});
        }
      }
    }
  }
}

std::vector<RSMService> records_of(const pugi::xml_document& document) {
  std::vector<Service> services;
  for (pugi::xml_node type : document.document_element().child("RSM").children()) {
    collect(type, services);
  }
  std::stable_sort(services.begin(), services.end(),
                   [](const Service& a, const Service& b) { return a.name < b.name; });
  std::vector<RSMService> records;
  records.reserve(services.size());
  for (std::size_t i = 0; i < services.size(); ++i) {
    if (i + 1 < services.size() && services[i + 1].name == services[i].name) continue;
    RSMService& record = records.emplace_back();
    record.serviceName = services[i].name;
    record.attributes.kernel = services[i].placement.kernel;
    record.attributes.family = services[i].placement.family;
    record.attributes.nodeClass = services[i].placement.nodeClass;
  }
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floor_records FILE REPEATS\n");
    return 2;
  }
  const std::string path = argv[1];
  QSK::Bench::reportMedian(std::atoi(argv[2]), [&] {
    std::string bytes;
    pugi::xml_document document;
    QSK::Bench::parseFile(path, "floor_records", bytes, document);
    return records_of(document).size();
  });
  return 0;
}
