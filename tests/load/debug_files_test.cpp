// The build tree's Windows modules keep their debug information in NAME.debug
// beside them, named by their .gnu_debuglink section, and none of it in the
// module itself, which wine reads at every start.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"

namespace {

using namespace QSK::Testing;

// The section names of the PE file at `path`, as the cross binutils list
// them.
std::set<std::string> sectionsOf(const std::string& path) {
  const ProcessResult dump =
      runHostProgram({"/usr/bin/x86_64-w64-mingw32-objdump", "-h", hostPath(path)});
  EXPECT_EQ(dump.exitCode, 0) << path << "\n" << describe(dump);
  std::set<std::string> names;
  std::istringstream lines(dump.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string index, name;
    // Section lines start with their number: "  3 .debug_info  0000...".
    if (fields >> index >> name && !index.empty() &&
        index.find_first_not_of("0123456789") == std::string::npos) {
      names.insert(name);
    }
  }
  return names;
}

TEST(BuildTreeModules, KeepTheirDebugInformationInAFileBesideThem) {
  const std::string modules[] = {
      buildProgram("dfwconfig"),
      buildSharedLibrary("QSKKernelUtil_22_9"),
      buildSharedLibrary("QSKServices_22_9"),
      buildComponent(),
      buildBinDirectory() + "/libstdc++-6.dll",  // a runtime DLL copied into the tree
  };
  for (const std::string& module : modules) {
    const std::set<std::string> sections = sectionsOf(module);
    EXPECT_EQ(sections.count(".debug_info"), 0u) << module;
    EXPECT_EQ(sections.count(".gnu_debuglink"), 1u) << module;
    EXPECT_EQ(sectionsOf(module + ".debug").count(".debug_info"), 1u) << module;
  }
}

}  // namespace
