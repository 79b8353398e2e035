#include "tests/install/install_support.h"

#include <filesystem>
#include <regex>

namespace QSK::Testing {

std::string installPrefix() { return QSK_INSTALL_PREFIX; }

std::string packageFile(const std::string& package) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(QSK_PACKAGE_DIR, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(package + "_") && name.ends_with(".deb")) return entry.path().string();
  }
  return {};
}

ProcessResult unpackPackage(const std::string& deb, const std::string& root) {
  return runProcess({QSK_DPKG_DEB, "-x", deb, root});
}

HelpListing listHelp(const std::string& help) {
  // Sections are a title line ("Options:") and indented lines up to a blank.
  static const std::regex option("^  (-[^ ,]+)(,(--[^ ]+))?");
  static const std::regex command("^  ([a-z][a-z0-9-]*) ");
  HelpListing listing;
  std::string section;
  std::smatch m;
  for (const std::string& line : splitLines(help)) {
    if (line.empty()) {
      section.clear();
    } else if (line.back() == ':' && line[0] != ' ') {
      section = line;
    } else if (section == "Options:" && std::regex_search(line, m, option)) {
      listing.options.push_back(m[1]);
      if (m[3].matched) listing.options.push_back(m[3]);
    } else if (section == "Commands:" && std::regex_search(line, m, command)) {
      listing.commands.push_back(m[1]);
    }
  }
  return listing;
}

}  // namespace QSK::Testing
