// The library search path written into every program and library, in the
// build tree and in an installed tree: an empty element, or one relative to
// the working directory, would let whoever runs a program from a directory
// of their choosing have it load a library planted there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace QSK::Testing::Hardening {
namespace {

namespace fs = std::filesystem;

// ELF executables and shared objects below `root` (and links to them),
// CMake's own probes left out.
std::vector<std::string> programsAndLibraries(const std::string& root) {
  std::vector<std::string> found;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->is_directory() && it->path().filename() == "CMakeFiles") {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;  // a link to a library counts as the library
    char header[18] = {};
    std::ifstream in(it->path(), std::ios::binary);
    if (!in.read(header, sizeof header)) continue;
    const int type = static_cast<unsigned char>(header[16]);  // e_type, little-endian
    if (std::string(header, 4) ==
            "\x7F"
            "ELF" &&
        header[17] == 0 && (type == 2 || type == 3)) {
      found.push_back(it->path().string());
    }
  }
  return found;
}

// The elements of the RUNPATH and RPATH entries of `file`'s dynamic section,
// empty ones included.
std::vector<std::string> searchPathElements(const std::string& file) {
  const ProcessResult r = runProcess({"/usr/bin/readelf", "--dynamic", "--wide", file});
  EXPECT_EQ(r.exitCode, 0) << file << "\n" << describe(r);
  std::vector<std::string> elements;
  std::size_t at = 0;
  while ((at = r.out.find("path: [", at)) != std::string::npos) {
    at += 7;
    const std::size_t end = r.out.find(']', at);
    const std::string list = r.out.substr(at, end - at);
    std::size_t start = 0;
    for (std::size_t colon; (colon = list.find(':', start)) != std::string::npos;
         start = colon + 1) {
      elements.push_back(list.substr(start, colon - start));
    }
    elements.push_back(list.substr(start));
  }
  return elements;
}

// Absolute, or relative to the object's own directory.
bool isFixedPlace(const std::string& element) {
  for (const std::string origin : {"$ORIGIN", "${ORIGIN}"}) {
    if (element.compare(0, origin.size(), origin) == 0 &&
        (element.size() == origin.size() || element[origin.size()] == '/')) {
      return true;
    }
  }
  return !element.empty() && element[0] == '/';
}

// Checks every program and library below `root`, which must hold those
// named in `expected` (paths relative to `root`).
void expectFixedSearchPaths(const std::string& root, const std::set<std::string>& expected) {
  std::set<std::string> seen;
  for (const std::string& file : programsAndLibraries(root)) {
    seen.insert(fs::path(file).lexically_relative(root).string());
    for (const std::string& element : searchPathElements(file)) {
      EXPECT_TRUE(isFixedPlace(element)) << file << ": search path element \"" << element << "\"";
    }
  }
  for (const std::string& file : expected) {
    EXPECT_TRUE(seen.count(file)) << file << " not found below " << root;
  }
}

TEST(LibrarySearchPath, NoElementIsEmptyOrRelativeToTheWorkingDirectory) {
  const std::string build = fs::path(buildBinDirectory()).parent_path().string();
  const std::string component = QSK_COMPONENT_DIR_REL "/libDfwConfigReader.so";
  expectFixedSearchPaths(build, {"bin/dfwconfig", "bin/hardening_tests", component,
                                 QSK_LIBDIR_REL "/libQSKServices_22_9.so"});

  const TempDir prefix;
  const ProcessResult install =
      runProcess({QSK_CMAKE_COMMAND, "--install", build, "--prefix", prefix.path()});
  ASSERT_EQ(install.exitCode, 0) << describe(install);
  expectFixedSearchPaths(prefix.path(),
                         {"bin/dfwconfig", component, QSK_LIBDIR_REL "/libQSKKernelUtil_22_9.so"});
}

}  // namespace
}  // namespace QSK::Testing::Hardening
