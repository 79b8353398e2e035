// The start-up floor of a program that checks an XML file: pugixml parses
// it, the exit status says whether it parsed, nothing else runs.
//
//   minimal_pugixml FILE
#include <pugixml.hpp>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  pugi::xml_document document;
  return document.load_file(argv[1]) ? 0 : 1;
}
