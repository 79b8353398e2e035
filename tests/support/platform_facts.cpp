/*
 * Supplies the per-system values that tests compare against, and reads the export list of a built
 * module. The preprocessor picks one of two parallel halves, Windows or everything else, so a
 * field or function added to one half needs its counterpart in the other. Test helpers take file
 * names, path choices and the timeout factor from the shared facts object, while exportedNames
 * runs a binary tool as a child process and parses its text output.
 */
#include "tests/support/platform_facts.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "tests/support/platform/child_process.h"

namespace QSK::Testing {

#if defined(_WIN32)
// The texts of FormatMessage, without the full stop that the platform layer
// drops.
const PlatformFacts& platformFacts() {
  // Designated initializers must follow the order in which the header declares the fields, and a
  // field left out is silently zero or null. The static is built once, on the first call, so the
  // returned reference stays valid for later callers. A guardScale of 4 turns a 20 second limit
  // into 80, and a timeout of 0 stays 0.
  static const PlatformFacts facts{.osType = "WIN",
                                   .platformName = "win64",
                                   .pathListSeparator = ';',
                                   .missingFileText = "File not found",
                                   .nullDevice = "NUL",
                                   .characterDevice = "NUL",
                                   .hasFifos = false,
                                   .missingLibraryText = "Module not found",
                                   .notALibraryText = "Bad EXE format",
                                   .sharedLibrariesBesidePrograms = true,
                                   .loopbackScope = "%1",
                                   .hostNotFoundText = "resolve: Host not found",
                                   .hasSymbolicLinks = false,
                                   .hasFileModes = false,
                                   .guardScale = 4,
                                   .caseSensitiveFileNames = false,
                                   .hasFullDevice = false,
                                   .closedOutputText = "Invalid handle",
                                   .brokenPipeText = "Pipe closed",
                                   .redirectableClosedOutput = false,
                                   .terminalsByScript = false,
                                   .pathLimit = 260,
                                   .workingDirectoriesBeyondPathLimit = false};
  return facts;
}
std::string PlatformFacts::programFileName(const std::string& base) const { return base + ".exe"; }
// "DfwConfigReader" gives "DfwConfigReader.dll", while a base of "sample" gives "libsample.dll".
std::string PlatformFacts::moduleFileName(const std::string& base) const {
  // The component carries no "lib" prefix; other modules keep the
  // toolchain's.
  return (base == "DfwConfigReader" ? base : "lib" + base) + ".dll";
}
std::string PlatformFacts::sharedLibraryFileName(const std::string& base) const {
  return "lib" + base + ".dll";
}
// objdump -p lists the export table's names after this heading, one
// "[ n] name" line each, up to an empty line.
std::vector<std::string> exportedNames(const std::string& path) {
  // The tool runs on the Linux side, so the path has to be translated for it first.
  const ProcessResult dump =
      runHostSystemProgram({"/usr/bin/x86_64-w64-mingw32-objdump", "-p", hostSystemPath(path)}, {});
  if (dump.exitCode != 0) throw std::runtime_error("objdump failed: " + dump.err);
  std::vector<std::string> names;
  std::istringstream lines(dump.out);
  bool inTable = false;
  for (std::string line; std::getline(lines, line);) {
    // The heading is tested first so that it switches collecting on without being taken as a name
    // itself. Lines before it match no branch, and a dump without this heading gives an empty
    // list, not an error.
    if (line.find("[Ordinal/Name Pointer] Table") != std::string::npos) {
      inTable = true;
    } else if (inTable && line.find_first_not_of(" \t") == std::string::npos) {
      // Stops at the blank line, since later sections of the dump would otherwise be read as
      // names.
      break;
    } else if (inTable) {
      // In "[   0] open" the bracket closes at index 5, so the name starts at index 7, past the
      // bracket and one space.
      names.push_back(line.substr(line.find(']') + 2));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}
#else
const PlatformFacts& platformFacts() {
  static const PlatformFacts facts{.osType = "LINUX",
                                   .platformName = "linux64",
                                   .pathListSeparator = ':',
                                   .missingFileText = "No such file or directory",
                                   .nullDevice = "/dev/null",
                                   .characterDevice = "/dev/zero",
                                   .hasFifos = true,
                                   .missingLibraryText = "No such file",
                                   .notALibraryText = "invalid ELF header",
                                   .sharedLibrariesBesidePrograms = false,
                                   .loopbackScope = "%lo",
                                   .hostNotFoundText = "resolve: Host not found (authoritative)",
                                   .hasSymbolicLinks = true,
                                   .hasFileModes = true,
                                   .guardScale = 1,
                                   .caseSensitiveFileNames = true,
                                   .hasFullDevice = true,
                                   .closedOutputText = "Bad file descriptor",
                                   .brokenPipeText = "Broken pipe",
                                   .redirectableClosedOutput = true,
                                   .terminalsByScript = true,
                                   .pathLimit = 4096,
                                   .workingDirectoriesBeyondPathLimit = true};
  return facts;
}
std::string PlatformFacts::programFileName(const std::string& base) const { return base; }
// Unlike the Windows half, every module gets the "lib" prefix here, the component included.
std::string PlatformFacts::moduleFileName(const std::string& base) const {
  return "lib" + base + ".so";
}
std::string PlatformFacts::sharedLibraryFileName(const std::string& base) const {
  return "lib" + base + ".so";
}

std::vector<std::string> exportedNames(const std::string& path) {
  // --defined-only leaves out undefined symbols, whose lines have no address and would shift the
  // three fields read below.
  const ProcessResult nm = runChild({"/usr/bin/nm", "-D", "--defined-only", path}, {});
  if (nm.exitCode != 0) throw std::runtime_error("nm failed: " + nm.err);
  std::vector<std::string> names;
  std::istringstream lines(nm.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string address, kind, name;
    fields >> address >> kind >> name;
    // "0000000000001139 T open" becomes "open", and "0000000000004010 D table" becomes "table
    // (kind D)".
    names.push_back(kind == "T" ? name : name + " (kind " + kind + ")");
  }
  // Sorting comes after the kind is appended, so the suffix takes part in the order.
  std::sort(names.begin(), names.end());
  return names;
}
#endif

}  // namespace QSK::Testing
