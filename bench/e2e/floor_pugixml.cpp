// The floor: reading the file and parsing it into pugixml's DOM, nothing else.
//
//   floor_pugixml FILE REPEATS
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <string>

#include "bench/e2e/timing.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floor_pugixml FILE REPEATS\n");
    return 2;
  }
  const std::string path = argv[1];
  QSK::Bench::reportMedian(std::atoi(argv[2]), [&] {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer_inplace(bytes.data(), bytes.size());
    if (!parsed) {
      std::fprintf(stderr, "floor_pugixml: %s\n", parsed.description());
      std::exit(1);
    }
    std::size_t nodes = 0;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) ++nodes;
    return nodes;
  });
  return 0;
}
