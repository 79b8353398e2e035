// What the suites expect differently on the systems they run on (Linux and
// 64-bit Windows), in one place, so that no test is copied per system.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace QSK::Testing {

struct PlatformFacts {
  const char* osType;        // get_os_type(): "LINUX" or "WIN"
  const char* platformName;  // get_platform_name(), the SDC configuration name
  char pathListSeparator;    // between the directories of "Resource"
  // The system's text for a file that does not exist, as the platform layer
  // reports it.
  const char* missingFileText;
  // Devices that open like files but are none: one that reads as empty, one
  // whose reading never ends.
  const char* nullDevice;
  const char* characterDevice;
  // FIFOs that live in the file system (mkfifo); Windows has none.
  bool hasFifos;
  // The loader's texts for a library that is missing and for a file that is
  // no library.
  const char* missingLibraryText;
  const char* notALibraryText;
  // Windows finds the DLLs a program imports beside it, not in lib/.
  bool sharedLibrariesBesidePrograms;
  // How the resolver writes the scope of fe80::1 on the loop-back interface,
  // and the end of its text for a name that no host has.
  const char* loopbackScope;
  const char* hostNotFoundText;
  // Symbolic links can be made (not under wine).
  bool hasSymbolicLinks;
  // File modes decide who may read a file (Windows has ACLs instead).
  bool hasFileModes;
  // How much longer than on Linux a guard against hangs waits: under wine
  // every program start costs a wine start, and a busy machine multiplies it.
  int guardScale;
  // Names that differ in case only name different files (not on Windows).
  bool caseSensitiveFileNames;
  // A device on which every write fails as the disk were full (/dev/full).
  bool hasFullDevice;
  // The system's texts for writing to a closed standard output and to a pipe
  // that nobody reads.
  const char* closedOutputText;
  const char* brokenPipeText;
  // A closed standard output can be pointed elsewhere and stdout follows
  // (not where the program started without one: Windows).
  bool redirectableClosedOutput;
  // script(1) can give a program a terminal (Windows programs have
  // consoles).
  bool terminalsByScript;
  // The system's limit on the length of a path (PATH_MAX; MAX_PATH on
  // Windows), which the platform layer goes beyond.
  std::size_t pathLimit;
  // The working directory may be longer than that (not on Windows).
  bool workingDirectoriesBeyondPathLimit;
  // The file name of the program `base` ("dfwconfig", "dfwconfig.exe").
  std::string programFileName(const std::string& base) const;
  // The file names of a loadable module and of a shared library named
  // `base`, as the build makes them.
  std::string moduleFileName(const std::string& base) const;
  std::string sharedLibraryFileName(const std::string& base) const;
};

const PlatformFacts& platformFacts();

// The names that the module at `path` exports, sorted, read from the file by
// the Linux side's binary tools (nm; x86_64-w64-mingw32-objdump for a DLL).
// An export that is not a function is listed as "name (kind K)". Throws
// std::runtime_error when the tool fails.
std::vector<std::string> exportedNames(const std::string& path);

}  // namespace QSK::Testing
