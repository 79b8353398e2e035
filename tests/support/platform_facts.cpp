#include "tests/support/platform_facts.h"

namespace QSK::Testing {

#if defined(_WIN32)
// The texts of FormatMessage, without the full stop that the platform layer
// drops.
const PlatformFacts& platformFacts() {
  static const PlatformFacts facts{"WIN", "win64", ';', "File not found", "NUL", false};
  return facts;
}
std::string PlatformFacts::moduleFileName(const std::string& base) const {
  // The component carries no "lib" prefix; other modules keep the
  // toolchain's.
  return (base == "DfwConfigReader" ? base : "lib" + base) + ".dll";
}
std::string PlatformFacts::sharedLibraryFileName(const std::string& base) const {
  return "lib" + base + ".dll";
}
#else
const PlatformFacts& platformFacts() {
  static const PlatformFacts facts{"LINUX",    "linux64",   ':', "No such file or directory",
                                   "/dev/null", true};
  return facts;
}
std::string PlatformFacts::moduleFileName(const std::string& base) const {
  return "lib" + base + ".so";
}
std::string PlatformFacts::sharedLibraryFileName(const std::string& base) const {
  return "lib" + base + ".so";
}
#endif

}  // namespace QSK::Testing
