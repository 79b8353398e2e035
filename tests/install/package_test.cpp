// The Debian packages as `make package` makes them: what each holds, what
// they depend on, and the runtime package unpacked and used: its tool reads
// the examples, its manual page and its completion list what its tool's
// --help lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/install/install_support.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr const char* kRuntimePackage = "qsk-dfwconfig";
constexpr const char* kSdkPackage = "qsk-dfwconfig-dev";

// The paths that `dpkg-deb -c` lists for `deb` ("./usr/bin/dfwconfig").
std::vector<std::string> packageContents(const std::string& deb) {
  // Each line of the listing has the mode, owner, size and time before the path, and a symbolic
  // link has its target after it.
  const ProcessResult listing = runProcess({QSK_DPKG_DEB, "-c", deb});
  // A function that returns a value can't use ASSERT, so a failed listing is recorded here and the
  // function goes on. That record still fails the test when an absent path is looked for in an
  // empty list.
  EXPECT_EQ(listing.exitCode, 0) << describe(listing);
  std::vector<std::string> paths;
  for (const std::string& line : splitLines(listing.out)) {
    const auto start = line.find(" ./");
    if (start == std::string::npos) continue;
    const auto end = line.find(" -> ", start);
    // Starts one past the blank that " ./" matched. With start at 40 and " -> " at 60 this takes
    // 19 characters, the link's own path without its target. Without an arrow, end is npos and the
    // rest of the line is taken.
    paths.push_back(line.substr(start + 1, end == std::string::npos ? end : end - start - 1));
  }
  return paths;
}

// The field `field` of the control file of `deb`.
std::string controlField(const std::string& deb, const std::string& field) {
  const ProcessResult r = runProcess({QSK_DPKG_DEB, "-f", deb, field});
  EXPECT_EQ(r.exitCode, 0) << describe(r);
  // Drops the newlines at the end: for "abc\n" the last other character is at 2, so 3 characters
  // stay. Empty output gives npos, and npos + 1 wraps to 0, so the result is empty.
  return r.out.substr(0, r.out.find_last_not_of('\n') + 1);
}

// The runtime package unpacked into a directory of the test's own.
class UnpackedPackageTest : public ::testing::Test {
 protected:
  // A fatal failure in here keeps the test body from running, so the tests may rely on an unpacked
  // tool and on both help lists having entries. Were a list empty, the loops over it would pass
  // without checking anything.
  void SetUp() override {
    const std::string deb = packageFile(kRuntimePackage);
    ASSERT_FALSE(deb.empty()) << "no " << kRuntimePackage << " package in " << QSK_PACKAGE_DIR;
    const ProcessResult unpacked = unpackPackage(deb, root_.path());
    ASSERT_EQ(unpacked.exitCode, 0) << describe(unpacked);
    const ProcessResult help = runProcess({tool(), "--help"});
    ASSERT_EQ(help.exitCode, 0) << describe(help);
    help_ = listHelp(help.out);
    ASSERT_FALSE(help_.options.empty()) << help.out;
    ASSERT_FALSE(help_.commands.empty()) << help.out;
  }

  std::string tool() const { return root_.file("usr/bin/dfwconfig"); }

  // googletest makes a new fixture for each test, so each one unpacks the package again and sees
  // no files left by another.
  TempDir root_;
  HelpListing help_;
};

TEST(DebianPackages, EachHoldsItsPart) {
  // The false rows pin the split between the packages: the runtime has the versioned library but
  // neither headers nor the unversioned ".so" name that a linker looks for, and the SDK doesn't
  // carry the tool.
  static const struct {
    const char* package;
    const char* path;
    bool present;
  } cases[] = {
      {kRuntimePackage, "./usr/bin/dfwconfig", true},
      {kRuntimePackage, "./usr/lib/libQSKKernelUtil_22_9.so.22.9", true},
      {kRuntimePackage, "./usr/lib/libQSKServices_22_9.so.22.9", true},
      {kRuntimePackage, "./usr/lib/libDfwConfigReader.so", true},
      {kRuntimePackage, "./usr/share/qsk/messages/DfwConfigReaderErrors.msg", true},
      {kRuntimePackage, "./usr/share/qsk/examples/NCC.xml", true},
      {kRuntimePackage, "./usr/share/man/man1/dfwconfig.1.gz", true},
      {kRuntimePackage, "./usr/share/bash-completion/completions/dfwconfig", true},
      {kRuntimePackage, "./usr/include/qsk/result.h", false},
      {kRuntimePackage, "./usr/lib/libQSKKernelUtil_22_9.so", false},
      {kSdkPackage, "./usr/include/qsk/result.h", true},
      {kSdkPackage, "./usr/include/qsk/services/standard_services.h", true},
      {kSdkPackage, "./usr/include/framework/remoting/dfw/generated/dfwconfigreader_interface.h",
       true},
      {kSdkPackage, "./usr/include/framework/remoting/dfw/generated/dfwconfigreader_types.h", true},
      {kSdkPackage, "./usr/lib/cmake/QSK/QSKConfig.cmake", true},
      {kSdkPackage, "./usr/lib/cmake/QSK/QSKConfigVersion.cmake", true},
      {kSdkPackage, "./usr/lib/pkgconfig/qsk-kernel.pc", true},
      {kSdkPackage, "./usr/lib/libQSKKernelUtil_22_9.so", true},
      {kSdkPackage, "./usr/share/qsk/examples/sdk-consumer/CMakeLists.txt", true},
      {kSdkPackage, "./usr/bin/dfwconfig", false},
  };
  for (const auto& c : cases) {
    const std::string deb = packageFile(c.package);
    ASSERT_FALSE(deb.empty()) << "no " << c.package << " package in " << QSK_PACKAGE_DIR;
    if (c.present) {
      EXPECT_THAT(packageContents(deb), Contains(c.path)) << c.package;
    } else {
      // Contains compares whole paths, so "libQSKKernelUtil_22_9.so.22.9" in the listing doesn't
      // count as "libQSKKernelUtil_22_9.so".
      EXPECT_THAT(packageContents(deb), Not(Contains(c.path))) << c.package;
    }
  }
}

TEST(DebianPackages, DependOnDebianPackagesOfTheirLibraries) {
  const std::string runtime = packageFile(kRuntimePackage);
  const std::string sdk = packageFile(kSdkPackage);
  ASSERT_FALSE(runtime.empty());
  ASSERT_FALSE(sdk.empty());

  // Every dependency of the tool's package is a Debian package that this
  // machine, which built the binaries against them, has installed.
  std::vector<std::string> names;
  // The field is taken apart word by word. "libfoo (>= 1.2), libbar" gives "libfoo", "(>=",
  // "1.2)," and "libbar"; the two middle words are skipped as halves of a constraint. The loop
  // variable is a copy because a trailing comma is cut from it.
  for (std::string dependency : splitWords(controlField(runtime, "Depends"))) {
    if (dependency.starts_with("(") || dependency.ends_with(")") || dependency.ends_with("),")) {
      continue;  // a version constraint
    }
    if (dependency.ends_with(",")) dependency.pop_back();
    names.push_back(dependency);
    // dpkg-query fills in ${Status} itself. A package removed with its configuration kept has
    // another status, and an unknown one prints none, so comparing the text covers both without a
    // look at the exit code.
    const ProcessResult status = runProcess({QSK_DPKG_QUERY, "-W", "-f=${Status}", dependency});
    EXPECT_EQ(status.out, "install ok installed") << dependency << "\n" << describe(status);
  }
  // Only the beginnings are compared, since Debian puts a library's ABI number into the package
  // name, as in "libstdc++6".
  for (const char* library : {"libicu", "libpugixml", "libstdc++"}) {
    EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                            [&](const std::string& n) { return n.starts_with(library); }))
        << library << " in " << controlField(runtime, "Depends");
  }

  // The SDK needs the very same release of the libraries, and ICU's headers.
  const std::string sdkDepends = controlField(sdk, "Depends");
  // The version is read from the runtime package just built, so this check needs no edit when the
  // version changes.
  EXPECT_THAT(sdkDepends, HasSubstr(std::string(kRuntimePackage) +
                                    " (= " + controlField(runtime, "Version") + ")"));
  EXPECT_THAT(sdkDepends, HasSubstr("libicu-dev"));
}

TEST_F(UnpackedPackageTest, ToolReadsTheExamples) {
  const std::string examples = root_.file("usr/share/qsk/examples");
  const ProcessResult check = runToolAt(tool(), {"check", examples});
  ASSERT_EQ(check.exitCode, 0) << describe(check);
  const std::vector<std::string> lines = splitLines(check.out);
  // Must be fatal: the loop below indexes four lines. Their order is checked too, as each is
  // compared with the file at the same place in the list.
  ASSERT_EQ(lines.size(), 4u) << check.out;
  const char* const files[] = {"RSM.xml", "DSC.xml", "SDC.xml", "NCC.xml"};
  for (int i = 0; i < 4; ++i) {
    // The two blanks on either side make sure that the whole path stands as a column of its own.
    EXPECT_THAT(lines[i], HasSubstr("  " + examples + "/" + files[i] + "  ")) << lines[i];
    EXPECT_THAT(lines[i], EndsWith(" records  ok")) << lines[i];
  }

  // The component and the message table both come from the package.
  const ProcessResult missing = runToolAt(tool(), {"ncc", root_.file("absent.xml")});
  EXPECT_EQ(missing.exitCode, 1) << describe(missing);
  EXPECT_THAT(missing.out, HasSubstr("DfwConfigReaderErrors(102): "));
}

TEST_F(UnpackedPackageTest, ManualPageShowsEveryCommandAndOptionOfHelp) {
  ProcessOptions plain;
  // A wide page keeps man from breaking lines where a name is looked for, and cat as the pager
  // keeps it from waiting for a key.
  plain.environment["MANWIDTH"] = "200";
  plain.environment["MANPAGER"] = "cat";
  plain.environment["PAGER"] = "cat";
  const ProcessResult page =
      runProcess({QSK_MAN, "-l", root_.file("usr/share/man/man1/dfwconfig.1.gz")}, plain);
  ASSERT_EQ(page.exitCode, 0) << describe(page);
  EXPECT_THAT(page.out, StartsWith("DFWCONFIG(1)"));
  EXPECT_THAT(page.out, HasSubstr("dfwconfig - "));
  for (const std::string& option : help_.options) {
    EXPECT_THAT(page.out, HasSubstr(option)) << option;
  }
  for (const std::string& command : help_.commands) {
    // The line break and the indent accept a command only at the start of an entry, not within
    // running text. The blank after it rules out a longer name that begins the same way.
    EXPECT_THAT(page.out, HasSubstr("\n       " + command + " ")) << command;
  }
}

TEST_F(UnpackedPackageTest, CompletionOffersWhatHelpLists) {
  TempDir files;
  const std::string directory = files.makeDir("edir");
  const std::string file = files.write("efile.xml", "<configuration/>\n");
  // The directory and the file both begin with "e", so both match this word, and it is up to the
  // completion to leave the file out where only a directory fits.
  const std::string partial = files.file("e");
  std::vector<std::string> longOptions;
  std::copy_if(help_.options.begin(), help_.options.end(), std::back_inserter(longOptions),
               [](const std::string& o) { return o.starts_with("--"); });

  const struct {
    const char* name;
    std::vector<std::string> words;  // the command line, the word being completed last
    std::vector<std::string> offered;
  } cases[] = {
      {"long options", {"dfwconfig", "--"}, longOptions},
      {"commands", {"dfwconfig", ""}, help_.commands},
      {"command after options and their values",
       {"dfwconfig", "--set", "a=b", "--resource", "x", "--json", "n"},
       {"ncc"}},
      {"file of a read", {"dfwconfig", "ncc", partial}, {directory, file}},
      {"directory of check", {"dfwconfig", "check", partial}, {directory}},
      {"directory of --resource", {"dfwconfig", "--resource", partial}, {directory}},
      {"file of --component", {"dfwconfig", "--component", partial}, {directory, file}},
      {"no value of --set", {"dfwconfig", "--set", ""}, {}},
      {"no key of info", {"dfwconfig", "info", ""}, {}},
  };
  // Does by hand what an interactive bash does on Tab: it sets the words and the index of the
  // current one, calls the function and prints its answers. For "dfwconfig", "ncc" and a partial
  // path, $# is 3 and COMP_CWORD is 2. An empty COMPREPLY prints nothing.
  const std::string script =
      "source \"$COMPLETION\"\n"
      "COMP_WORDS=(\"$@\")\n"
      "COMP_CWORD=$(($# - 1))\n"
      "_dfwconfig\n"
      "for word in \"${COMPREPLY[@]}\"; do printf '%s\\n' \"$word\"; done\n";
  ProcessOptions options;
  options.environment["COMPLETION"] = root_.file("usr/share/bash-completion/completions/dfwconfig");
  for (const auto& c : cases) {
    // With -c, bash takes the first word after the script as $0. The extra "bash" fills that
    // place, so "$@" holds exactly the command line of the case.
    std::vector<std::string> command = {QSK_BASH, "-c", script, "bash"};
    command.insert(command.end(), c.words.begin(), c.words.end());
    const ProcessResult r = runProcess(command, options);
    ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << describe(r);
    std::vector<std::string> offered = splitLines(r.out);
    std::vector<std::string> expected = c.offered;
    // The order of the offers doesn't matter, but a missing, extra or repeated one makes the
    // sorted lists differ.
    std::sort(offered.begin(), offered.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected) << c.name;
  }
}

}  // namespace
}  // namespace QSK::Testing
