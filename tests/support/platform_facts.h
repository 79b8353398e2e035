// What the suites expect differently on the systems they run on (Linux and
// 64-bit Windows), in one place, so that no test is copied per system.
#pragma once

#include <string>

namespace QSK::Testing {

struct PlatformFacts {
  const char* osType;        // get_os_type(): "LINUX" or "WIN"
  const char* platformName;  // get_platform_name(), the SDC configuration name
  char pathListSeparator;    // between the directories of "Resource"
  // The system's text for a file that does not exist, as the platform layer
  // reports it.
  const char* missingFileText;
  // A device that opens like a file but is none.
  const char* nullDevice;
  // FIFOs that live in the file system (mkfifo); Windows has none.
  bool hasFifos;
  // The file names of a loadable module and of a shared library named
  // `base`, as the build makes them.
  std::string moduleFileName(const std::string& base) const;
  std::string sharedLibraryFileName(const std::string& base) const;
};

const PlatformFacts& platformFacts();

}  // namespace QSK::Testing
