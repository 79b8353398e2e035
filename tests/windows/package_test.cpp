// The Windows packages as `make package PRESET=mingw` makes them, used as a
// Windows operator uses them: the zip unpacked into a folder of its own and
// its tool run from elsewhere; the MSI installed silently (with and without
// the PATH entry), its tool run from elsewhere, and removed silently, leaving
// no file, folder, registry entry or PATH entry behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// A package file of this build ("zip", "msi"), as a Windows path.
std::string packageFile(const std::string& extension) {
  return fs::absolute(fs::path(QSK_WINDOWS_PACKAGES) / (QSK_PACKAGE_NAME "." + extension))
      .make_preferred()
      .string();
}

std::string systemProgram(const std::string& name) {
  const char* root = std::getenv("SystemRoot");
  return std::string(root ? root : "C:\\windows") + "\\" + name;
}

// `text` with every line ended by CR LF.
std::string withWindowsLineEnds(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The four lines of `dfwconfig check` of the examples below `root`, run from
// a working directory elsewhere, and a failed read rendered with the message
// table of `root`.
void expectToolChecksItsExamples(const std::string& root) {
  const TempDir elsewhere;
  ProcessOptions fromElsewhere;
  fromElsewhere.workingDirectory = elsewhere.path();
  const std::string tool = root + "\\bin\\dfwconfig.exe";
  const std::string examples = root + "\\share\\qsk\\examples";
  const ProcessResult check = runToolAt(tool, {"check", examples}, fromElsewhere);
  ASSERT_EQ(check.exitCode, 0) << describe(check);
  const std::vector<std::string> lines = splitLines(check.out);
  ASSERT_EQ(lines.size(), 4u) << check.out;
  for (const std::string& line : lines) EXPECT_THAT(line, EndsWith(" records  ok"));
  const ProcessResult missing =
      runToolAt(tool, {"ncc", elsewhere.file("absent.xml")}, fromElsewhere);
  EXPECT_EQ(missing.exitCode, 1) << describe(missing);
  EXPECT_THAT(missing.out, HasSubstr("DfwConfigReaderErrors(102): "));
}

TEST(WindowsZip, UnpackedAnywhereHoldsTheProductAndItsToolChecksTheExamples) {
  const TempDir unpacked;
  const std::string folder = unpacked.makeDir("unpacked here");
  const ProcessResult unzip =
      runHostProgram({"/usr/bin/python3", "-c",
                      "import sys, zipfile\nzipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])\n",
                      hostPath(packageFile("zip")), hostPath(folder)});
  ASSERT_EQ(unzip.exitCode, 0) << describe(unzip);
  const std::string root = folder + "\\" QSK_PACKAGE_NAME;

  static const struct {
    const char* path;
    bool present;
  } cases[] = {
      {"bin\\dfwconfig.exe", true},
      {"bin\\DfwConfigReader.dll", true},
      {"bin\\libQSKKernelUtil_22_9.dll", true},
      {"bin\\libQSKServices_22_9.dll", true},
      {"bin\\icuuc72.dll", true},
      {"bin\\libstdc++-6.dll", true},
      {"share\\qsk\\messages\\DfwConfigReaderErrors.msg", true},
      {"share\\qsk\\schema\\RSM.rng", true},
      {"share\\qsk\\schema\\dfwconfig-output.schema.json", true},
      {"share\\qsk\\examples\\NCC.xml", true},
      {"README.txt", true},
      {"LICENSE.txt", true},
      {"THIRD-PARTY-NOTICES.txt", true},
      {"include", false},  // the SDK is not for operators
      {"lib", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(root + "\\" + c.path), c.present) << c.path;
  }

  // Texts for Notepad: every line ends in CR LF.
  for (const char* text : {"README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt"}) {
    const std::string content = readFile(root + "\\" + text);
    std::string plain;
    for (const char c : content) {
      if (c != '\r') plain += c;
    }
    EXPECT_EQ(content, withWindowsLineEnds(plain)) << text;
    EXPECT_THAT(content, EndsWith("\r\n")) << text;
  }
  EXPECT_EQ(readFile(root + "\\LICENSE.txt"),
            withWindowsLineEnds(readFile(QSK_SOURCE_DIR "/LICENSE")));
  EXPECT_THAT(readFile(root + "\\README.txt"), HasSubstr("22.9.0"));
  const std::string notices = readFile(root + "\\THIRD-PARTY-NOTICES.txt");
  for (const char* library :
       {"ICU", "pugixml", "CLI11", "libstdc++-6.dll", "libwinpthread-1.dll"}) {
    EXPECT_THAT(notices, HasSubstr("======== " + std::string(library))) << library;
  }

  expectToolChecksItsExamples(root);
}

// The machine-wide PATH of the prefix, split at ';' without empty pieces.
std::vector<std::string> machinePath() {
  const ProcessResult query = runProcess(
      {systemProgram("system32\\reg.exe"), "query",
       "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment", "/v", "PATH"});
  EXPECT_EQ(query.exitCode, 0) << describe(query);
  const auto at = query.out.find("REG_EXPAND_SZ");
  if (at == std::string::npos) return {};
  std::string value = query.out.substr(query.out.find_first_not_of(' ', at + 13));
  value = value.substr(0, value.find_first_of("\r\n"));
  std::vector<std::string> entries;
  std::size_t start = 0;
  for (std::size_t end; start <= value.size(); start = end + 1) {
    end = value.find(';', start);
    if (end == std::string::npos) end = value.size();
    if (end > start) entries.push_back(value.substr(start, end - start));
  }
  return entries;
}

// Whether the registry (machine and user) names the product anywhere: a key,
// a value name or a value that holds "QSK".
bool registryMentionsTheProduct() {
  const TempDir exports;
  std::string text;
  for (const char* root : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
    const std::string file = exports.file(std::string(root) + ".reg");
    const ProcessResult exported = runProcess({systemProgram("regedit.exe"), "/E", file, root});
    EXPECT_EQ(exported.exitCode, 0) << describe(exported);
    // UTF-16: the ASCII letters are the bytes that are not zero.
    for (const char c : readFile(file)) {
      if (c != '\0') text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  EXPECT_THAT(text, HasSubstr("SESSION MANAGER")) << "the export is not the registry";
  return text.find("QSK") != std::string::npos;
}

TEST(WindowsInstaller, InstallsSilentlyPerMachineAndUninstallsWithoutTrace) {
  const char* programFiles = std::getenv("ProgramFiles");
  ASSERT_NE(programFiles, nullptr);
  const std::string folder = std::string(programFiles) + "\\QSK";
  const std::string root = folder + "\\dfwconfig";
  const std::string msi = packageFile("msi");
  const std::string msiexec = systemProgram("system32\\msiexec.exe");
  // A run cut short may have left this release installed.
  runProcess({msiexec, "/x", msi, "/qn"});
  ASSERT_FALSE(fs::exists(folder)) << folder;
  ASSERT_FALSE(registryMentionsTheProduct());
  const std::vector<std::string> pathBefore = machinePath();
  ASSERT_FALSE(pathBefore.empty());

  static const struct {
    const char* name;
    std::vector<std::string> options;
    bool onPath;
  } cases[] = {
      {"default", {}, false},
      {"with the PATH entry", {"ADDTOPATH=1"}, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> install = {msiexec, "/i", msi, "/qn"};
    install.insert(install.end(), c.options.begin(), c.options.end());
    const ProcessResult installed = runProcess(install);
    ASSERT_EQ(installed.exitCode, 0) << c.name << "\n" << describe(installed);
    EXPECT_TRUE(fs::is_regular_file(root + "\\bin\\dfwconfig.exe")) << c.name;
    EXPECT_TRUE(fs::is_regular_file(root + "\\README.txt")) << c.name;
    expectToolChecksItsExamples(root);
    std::vector<std::string> pathInstalled = pathBefore;
    if (c.onPath) pathInstalled.push_back(root + "\\bin\\");
    EXPECT_EQ(machinePath(), pathInstalled) << c.name;
    EXPECT_TRUE(registryMentionsTheProduct()) << c.name << ": nothing to look for";

    const ProcessResult removed = runProcess({msiexec, "/x", msi, "/qn"});
    ASSERT_EQ(removed.exitCode, 0) << c.name << "\n" << describe(removed);
    EXPECT_FALSE(fs::exists(folder)) << c.name;
    EXPECT_FALSE(registryMentionsTheProduct()) << c.name;
    EXPECT_EQ(machinePath(), pathBefore) << c.name;
  }
}

}  // namespace
}  // namespace QSK::Testing
