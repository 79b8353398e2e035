// The version resources of the Windows programs and DLLs, read back from the
// built files with python3-pefile (a reading independent of the resource
// compiler), as Explorer's "Details" tab shows them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

// Prints the fixed versions and file type of the file's version resource and
// its version texts, one "Key=value" line each; nothing when it has none.
constexpr const char* kReader =
    "import pefile, sys\n"
    "pe = pefile.PE(sys.argv[1])\n"
    "def version(ms, ls):\n"
    "    return '%d.%d.%d.%d' % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)\n"
    "for fixed in getattr(pe, 'VS_FIXEDFILEINFO', []):\n"
    "    print('(FileVersion)=' + version(fixed.FileVersionMS, fixed.FileVersionLS))\n"
    "    print('(ProductVersion)=' + version(fixed.ProductVersionMS, fixed.ProductVersionLS))\n"
    "    print('(FileType)=%d' % fixed.FileType)\n"
    "for infos in getattr(pe, 'FileInfo', []):\n"
    "    for info in infos:\n"
    "        for table in getattr(info, 'StringTable', []):\n"
    "            print('(Language)=' + table.LangID.decode())\n"
    "            for key, value in table.entries.items():\n"
    "                print(key.decode() + '=' + value.decode())\n";

std::map<std::string, std::string> versionResource(const std::string& file) {
  const ProcessResult r = runHostProgram({"/usr/bin/python3", "-c", kReader, hostPath(file)});
  EXPECT_EQ(r.exitCode, 0) << file << "\n" << describe(r);
  std::map<std::string, std::string> entries;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) entries[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return entries;
}

TEST(VersionResource, EveryProductBinaryDescribesItselfWithTheReleaseAndBuildNumber) {
  // The build number is the one the component reports of itself.
  const ProcessResult info = runTool({"info", "BuildNumber"});
  ASSERT_EQ(info.exitCode, 0) << describe(info);
  const std::string label = "BuildNumber: ";
  ASSERT_THAT(info.out, ::testing::StartsWith(label)) << info.out;
  std::string build = info.out.substr(label.size());
  build.erase(build.find_last_not_of("\r\n") + 1);
  const std::string version = "22.9.0 (build " + build + ")";

  static const struct {
    const char* file;  // in the build tree's bin/
    const char* internalName;
    const char* description;
    const char* fileType;  // VFT_APP 1, VFT_DLL 2
  } cases[] = {
      {"dfwconfig.exe", "dfwconfig",
       "dfwconfig: reads and checks the configuration files of the QSK remoting layer", "1"},
      {"DfwConfigReader.dll", "DfwConfigReader",
       "QSK configuration reader component QSK.Framework.Remoting.DfwConfigReader", "2"},
      {"libQSKKernelUtil_22_9.dll", "QSKKernelUtil_22_9", "QSK framework kernel library", "2"},
      {"libQSKServices_22_9.dll", "QSKServices_22_9", "QSK framework services", "2"},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> r = versionResource(buildBinDirectory() + "/" + c.file);
    const std::map<std::string, std::string> expected = {
        {"(FileVersion)", "22.9.0.0"},
        {"(ProductVersion)", "22.9.0.0"},
        {"(FileType)", c.fileType},
        {"(Language)", "040904B0"},
        {"CompanyName", "QSK framework"},
        {"FileDescription", c.description},
        {"FileVersion", version},
        {"InternalName", c.internalName},
        {"LegalCopyright", "Copyright (c) 2026 QSK remoting maintainers, MIT License"},
        {"OriginalFilename", c.file},
        {"ProductName", "QSK remoting configuration reader"},
        {"ProductVersion", version},
    };
    EXPECT_EQ(r, expected) << c.file;
  }
}

}  // namespace
}  // namespace QSK::Testing
