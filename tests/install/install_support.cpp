#include "tests/install/install_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <regex>

#include "tests/tool/tool_runner.h"

namespace QSK::Testing {

std::string installPrefix() { return QSK_INSTALL_PREFIX; }

std::string packageFile(const std::string& package) {
  // With an error code, a directory that cannot be opened yields no entries, so the caller gets an
  // empty string instead of an exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(QSK_PACKAGE_DIR, error)) {
    const std::string name = entry.path().filename().string();
    // The underscore ends the package name: "qsk-dfwconfig" does not pick up
    // "qsk-dfwconfig-dev_1.deb".
    if (name.starts_with(package + "_") && name.ends_with(".deb")) return entry.path().string();
  }
  return {};
}

ProcessResult unpackPackage(const std::string& deb, const std::string& root) {
  return runProcess({QSK_DPKG_DEB, "-x", deb, root});
}

namespace {

// What the dynamic loader reports (LD_DEBUG=libs) of the libraries it looks
// for while `tool` runs `args`.
struct LibraryLookUps {
  ProcessResult run;                  // its standard error holds the report
  std::vector<std::string> searched;  // the names looked for, in order
  std::vector<std::string> missed;    // the files tried in vain before one was found
};

LibraryLookUps libraryLookUps(const std::string& tool, const std::vector<std::string>& args) {
  ProcessOptions options;
  options.environment["LD_DEBUG"] = "libs";
  options.environment["LD_LIBRARY_PATH"] = std::nullopt;
  LibraryLookUps lookUps{runToolAt(tool, args, options), {}, {}};
  // Each search ("find library=NAME [0]; searching") lists the files it
  // tries ("trying file=PATH"); the last one tried is the one loaded.
  std::vector<std::string> tried;
  const auto endSearch = [&] {
    if (!tried.empty()) lookUps.missed.insert(lookUps.missed.end(), tried.begin(), tried.end() - 1);
    tried.clear();
  };
  static const std::string search = "find library=";
  static const std::string attempt = "trying file=";
  for (const std::string& line : splitLines(lookUps.run.err)) {
    if (const auto at = line.find(search); at != std::string::npos) {
      endSearch();
      const std::string rest = line.substr(at + search.size());
      lookUps.searched.push_back(rest.substr(0, rest.find(' ')));
    } else if (const auto at = line.find(attempt); at != std::string::npos) {
      tried.push_back(line.substr(at + attempt.size()));
    }
  }
  endSearch();
  return lookUps;
}

}  // namespace

void expectLibrariesFoundAtTheFirstTry(const std::string& tool) {
  for (const std::string kind : {"rsm", "dsc", "sdc", "ncc"}) {
    std::string file = kind;
    for (char& c : file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const LibraryLookUps lookUps =
        libraryLookUps(tool, {"--quiet", kind, examplesDirectory() + "/" + file + ".xml"});
    EXPECT_EQ(lookUps.run.exitCode, 0) << tool << " " << kind << "\n" << describe(lookUps.run);
    // The loader reported its searches: the C library is always one.
    EXPECT_THAT(lookUps.searched, ::testing::Contains("libc.so.6")) << tool << " " << kind << "\n"
                                                                    << lookUps.run.err;
    EXPECT_THAT(lookUps.missed, ::testing::IsEmpty()) << tool << " " << kind;
  }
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
      // "  -q,--quiet" adds both names; "  --json" fills the first group and adds one.
      if (m[3].matched) listing.options.push_back(m[3]);
    } else if (section == "Commands:" && std::regex_search(line, m, command)) {
      listing.commands.push_back(m[1]);
    }
  }
  return listing;
}

}  // namespace QSK::Testing
