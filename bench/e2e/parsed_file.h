// Reading a file and parsing it into pugixml's DOM, the work that both floors
// begin with.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <string>

namespace QSK::Bench {

// The file's bytes, parsed in place into `document` (which refers to them);
// a file that does not parse ends the program with status 1, the reason
// under the name `program`.
inline void parseFile(const std::string& path, const char* program, std::string& bytes,
                      pugi::xml_document& document) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const pugi::xml_parse_result parsed = document.load_buffer_inplace(bytes.data(), bytes.size());
  if (!parsed) {
    std::fprintf(stderr, "%s: %s\n", program, parsed.description());
    std::exit(1);
  }
}

}  // namespace QSK::Bench
