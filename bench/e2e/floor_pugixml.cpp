// The floor: reading the file and parsing it into pugixml's DOM, nothing else.
//
//   floor_pugixml FILE REPEATS
#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>

#include "bench/e2e/parsed_file.h"
#include "bench/e2e/timing.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floor_pugixml FILE REPEATS\n");
    return 2;
  }
  const std::string path = argv[1];
  QSK::Bench::reportMedian(std::atoi(argv[2]), [&] {
    std::string bytes;
    pugi::xml_document document;
    QSK::Bench::parseFile(path, "floor_pugixml", bytes, document);
    std::size_t nodes = 0;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) ++nodes;
    return nodes;
  });
  return 0;
}
