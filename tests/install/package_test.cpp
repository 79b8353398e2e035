// The Debian packages as `make package` makes them: what each holds, what
// they depend on, what lintian says of them, a real installation and purge
// into a throwaway root whose tool reads the installed examples, and the
// runtime packages unpacked: the manual page and the completion list what
// the tool's --help lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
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

constexpr const char* kKernelPackage = "libqskkernelutil-22-9-22.9";
constexpr const char* kServicesPackage = "libqskservices-22-9-22.9";
constexpr const char* kRuntimePackage = "qsk-dfwconfig";
constexpr const char* kSdkPackage = "qsk-dfwconfig-dev";
// The tests that loop over the packages take them from here; a new package is covered by them once
// it is added, and by the unpacking tests once it is in kRunPackages too.
constexpr const char* kAllPackages[] = {kKernelPackage, kServicesPackage, kRuntimePackage,
                                        kSdkPackage};
// What the tool needs at run time, libraries first.
constexpr const char* kRunPackages[] = {kKernelPackage, kServicesPackage, kRuntimePackage};

// The .deb of `package`; fails the test when there is none.
std::string requirePackage(const std::string& package) {
  // An ASSERT cannot be used in a function that returns a value, so a missing package is reported
  // here and the empty path is returned. Callers must check for it before they hand it to a
  // command.
  std::string deb = packageFile(package);
  EXPECT_FALSE(deb.empty()) << "no " << package << " package in " << QSK_PACKAGE_DIR;
  return deb;
}

// The paths that `dpkg-deb -c` lists for `deb` ("./usr/bin/dfwconfig").
std::vector<std::string> packageContents(const std::string& deb) {
  // The listing looks like that of tar: mode, owner, size and date come before the path, and a
  // symbolic link is followed by " -> " and its target.
  const ProcessResult listing = runProcess({QSK_DPKG_DEB, "-c", deb});
  EXPECT_EQ(listing.exitCode, 0) << describe(listing);
  std::vector<std::string> paths;
  for (const std::string& line : splitLines(listing.out)) {
    // The path starts one past the space that is found here; the columns before it are skipped
    // without being parsed.
    const auto start = line.find(" ./");
    if (start == std::string::npos) continue;
    const auto end = line.find(" -> ", start);
    // For " ./a -> b" start is 0 and end is 4, so 3 characters from index 1 give "./a". Without an
    // arrow, npos as the length takes the rest of the line.
    paths.push_back(line.substr(start + 1, end == std::string::npos ? end : end - start - 1));
  }
  return paths;
}

// The field `field` of the control file of `deb`.
std::string controlField(const std::string& deb, const std::string& field) {
  const ProcessResult r = runProcess({QSK_DPKG_DEB, "-f", deb, field});
  EXPECT_EQ(r.exitCode, 0) << describe(r);
  // Cuts the trailing newlines. When the output is empty or nothing but newlines, find_last_not_of
  // returns npos, and npos + 1 wraps to 0, which gives an empty string.
  return r.out.substr(0, r.out.find_last_not_of('\n') + 1);
}

// The names of the packages in the Depends field of `deb`, without versions.
std::vector<std::string> dependencyNames(const std::string& deb) {
  std::vector<std::string> names;
  // A field such as "libicu74 (>= 74.1), libc6" falls into the words "libicu74", "(>=", "74.1),"
  // and "libc6". The two words of the constraint are dropped by their parentheses, which leaves
  // "libicu74" and "libc6".
  for (std::string dependency : splitWords(controlField(deb, "Depends"))) {
    if (dependency.starts_with("(") || dependency.ends_with(")") || dependency.ends_with("),")) {
      continue;  // a version constraint
    }
    // A dependency without a version carries the separating comma itself, as "libc6," does.
    if (dependency.ends_with(",")) dependency.pop_back();
    names.push_back(dependency);
  }
  return names;
}

// The runtime packages unpacked into a directory of the test's own.
class UnpackedPackageTest : public ::testing::Test {
 protected:
  // A fatal failure in here makes GoogleTest skip the test body, so the tests can rely on the
  // unpacked tree and on help_ being filled.
  void SetUp() override {
    for (const char* package : kRunPackages) {
      const std::string deb = requirePackage(package);
      ASSERT_FALSE(deb.empty());
      const ProcessResult unpacked = unpackPackage(deb, root_.path());
      ASSERT_EQ(unpacked.exitCode, 0) << describe(unpacked);
    }
    // Runs after the loop because the tool needs the libraries of the other two packages, which
    // are unpacked into the same root.
    const ProcessResult help = runProcess({tool(), "--help"});
    ASSERT_EQ(help.exitCode, 0) << describe(help);
    help_ = listHelp(help.out);
    // With empty lists the loops over help_ would check nothing and still pass.
    ASSERT_FALSE(help_.options.empty()) << help.out;
    ASSERT_FALSE(help_.commands.empty()) << help.out;
  }

  // The path is valid to run only after SetUp has unpacked the packages. GoogleTest builds a new
  // fixture for each test, so every test gets its own tree.
  std::string tool() const { return root_.file("usr/bin/dfwconfig"); }

  TempDir root_;
  // Taken from the tool's own output, so an option or command added to the tool is demanded of the
  // manual page and the completion without an edit here.
  HelpListing help_;
};

TEST(DebianPackages, EachHoldsItsPart) {
  // The leading "./" matches the form in which packageContents returns paths; Contains compares
  // whole strings, so a path without it would never be found.
  const std::string libdir = std::string("./usr/") + QSK_LIBDIR_REL + "/";
  const std::string component = std::string("./usr/") + QSK_COMPONENT_DIR_REL + "/";
  const struct {
    const char* package;
    std::string path;
    // False marks a path that must not be in the package. These rows hold the split in place: the
    // versioned library files belong to the library packages, the unversioned .so names and the
    // headers to the SDK, and the component to its own directory instead of the general library
    // directory.
    bool present;
  } cases[] = {
      {kKernelPackage, libdir + "libQSKKernelUtil_22_9.so.22.9.0", true},
      {kKernelPackage, libdir + "libQSKKernelUtil_22_9.so.22.9", true},
      {kKernelPackage, libdir + "libQSKKernelUtil_22_9.so", false},
      {kKernelPackage, libdir + "libQSKServices_22_9.so.22.9", false},
      {kServicesPackage, libdir + "libQSKServices_22_9.so.22.9.0", true},
      {kServicesPackage, libdir + "libQSKServices_22_9.so.22.9", true},
      {kServicesPackage, libdir + "libQSKServices_22_9.so", false},
      {kRuntimePackage, "./usr/bin/dfwconfig", true},
      {kRuntimePackage, component + "libDfwConfigReader.so", true},
      {kRuntimePackage, libdir + "libDfwConfigReader.so", false},
      {kRuntimePackage, libdir + "libQSKKernelUtil_22_9.so.22.9", false},
      {kRuntimePackage, "./usr/share/qsk/messages/DfwConfigReaderErrors.msg", true},
      {kRuntimePackage, "./usr/share/qsk/examples/NCC.xml", true},
      {kRuntimePackage, "./usr/share/qsk/schema/dfwconfig-output.schema.json", true},
      {kRuntimePackage, "./usr/share/man/man1/dfwconfig.1.gz", true},
      {kRuntimePackage, "./usr/share/bash-completion/completions/dfwconfig", true},
      {kRuntimePackage, "./usr/include/qsk/result.h", false},
      {kSdkPackage, "./usr/include/qsk/result.h", true},
      {kSdkPackage, "./usr/include/qsk/services/standard_services.h", true},
      {kSdkPackage, "./usr/include/framework/remoting/dfw/generated/dfwconfigreader_interface.h",
       true},
      {kSdkPackage, "./usr/include/framework/remoting/dfw/generated/dfwconfigreader_types.h", true},
      {kSdkPackage, libdir + "cmake/QSK/QSKConfig.cmake", true},
      {kSdkPackage, libdir + "cmake/QSK/QSKConfigVersion.cmake", true},
      {kSdkPackage, libdir + "pkgconfig/qsk-kernel.pc", true},
      {kSdkPackage, libdir + "pkgconfig/qsk-dfwconfigreader.pc", true},
      {kSdkPackage, libdir + "libQSKKernelUtil_22_9.so", true},
      {kSdkPackage, libdir + "libQSKServices_22_9.so", true},
      {kSdkPackage, "./usr/share/qsk/examples/sdk-consumer/CMakeLists.txt", true},
      {kSdkPackage, "./usr/bin/dfwconfig", false},
  };
  for (const auto& c : cases) {
    const std::string deb = requirePackage(c.package);
    // requirePackage has already failed the test, so the row is skipped and the remaining rows
    // still get checked.
    if (deb.empty()) continue;
    if (c.present) {
      EXPECT_THAT(packageContents(deb), Contains(c.path)) << c.package;
    } else {
      // A listing that failed would contain no path and so satisfy this; the exit code check
      // inside packageContents reports that case.
      EXPECT_THAT(packageContents(deb), Not(Contains(c.path))) << c.package;
    }
  }
  // Every package documents its copyright and its changes where Debian
  // keeps them.
  for (const char* package : kAllPackages) {
    const std::string deb = requirePackage(package);
    if (deb.empty()) continue;
    const std::string doc = std::string("./usr/share/doc/") + package + "/";
    EXPECT_THAT(packageContents(deb), Contains(doc + "copyright")) << package;
    EXPECT_THAT(packageContents(deb), Contains(doc + "changelog.Debian.gz")) << package;
  }
}

TEST(DebianPackages, LintianFindsNoErrorOrWarning) {
  // With --fail-on, lintian's exit code reflects warnings as well as errors.
  std::vector<std::string> command = {QSK_LINTIAN, "--fail-on", "error,warning"};
  for (const char* package : kAllPackages) {
    const std::string deb = requirePackage(package);
    // Stops here, since an empty path would otherwise be passed to lintian as an argument.
    ASSERT_FALSE(deb.empty());
    command.push_back(deb);
  }
  const ProcessResult r = runProcess(command);
  EXPECT_EQ(r.exitCode, 0) << describe(r);
  for (const std::string& line : splitLines(r.out)) {
    // Lintian starts each line with the severity, "E: " or "W: ", so every offending tag shows up
    // as a failure of its own beside the exit code.
    EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
  }
}

TEST(DebianPackages, LibrariesDeclareTheirSonameAndLeaveLdconfigToItsTrigger) {
  const std::string version = ">= 22.9.0";
  static const struct {
    const char* package;
    const char* library;
  } cases[] = {{kKernelPackage, "libQSKKernelUtil_22_9"},
               {kServicesPackage, "libQSKServices_22_9"}};
  for (const auto& c : cases) {
    const std::string deb = requirePackage(c.package);
    if (deb.empty()) continue;
    const ProcessResult shlibs = runProcess({QSK_DPKG_DEB, "-I", deb, "shlibs"});
    // The shlibs line names the library, its soname version and the dependency to use, here
    // "libQSKKernelUtil_22_9 22.9 libqskkernelutil-22-9-22.9 (>= 22.9.0)". Debian's packaging
    // tools copy that dependency into packages whose binaries link to the library. The comparison
    // is exact, so a second line fails it.
    EXPECT_EQ(shlibs.out, std::string(c.library) + " 22.9 " + c.package + " (" + version + ")\n")
        << describe(shlibs);
    const ProcessResult triggers = runProcess({QSK_DPKG_DEB, "-I", deb, "triggers"});
    // The trigger has dpkg refresh the linker cache once the library is in place, so no maintainer
    // script has to call ldconfig. "noawait" means the package does not wait for the trigger to be
    // processed before it counts as installed.
    EXPECT_EQ(triggers.out, "activate-noawait ldconfig\n") << describe(triggers);
    // "same" lets the package be installed for several architectures side by side.
    EXPECT_EQ(controlField(deb, "Multi-Arch"), "same") << c.package;
  }
  for (const char* package : kAllPackages) {
    const std::string deb = requirePackage(package);
    if (deb.empty()) continue;
    for (const char* script : {"preinst", "postinst", "prerm", "postrm"}) {
      // dpkg-deb exits with an error when asked for a control file that the package does not hold,
      // so a nonzero exit code shows that there is no such script.
      EXPECT_NE(runProcess({QSK_DPKG_DEB, "-I", deb, script}).exitCode, 0)
          << package << " has a " << script;
    }
  }
}

TEST(DebianPackages, DependOnThePackagesOfTheirLibraries) {
  static const struct {
    const char* package;
    // Prefixes, because Debian puts ABI numbers into library package names: "libstdc++" matches
    // "libstdc++6" and "libicu" matches "libicu74".
    std::vector<std::string> libraries;  // name prefixes of packages depended on
  } cases[] = {
      {kKernelPackage, {"libicu", "libstdc++"}},
      // pugixml is built into the services library.
      {kServicesPackage, {kKernelPackage, "libicu", "libstdc++"}},
      {kRuntimePackage, {kKernelPackage, kServicesPackage, "libicu", "libstdc++"}},
  };
  for (const auto& c : cases) {
    const std::string deb = requirePackage(c.package);
    if (deb.empty()) continue;
    const std::vector<std::string> names = dependencyNames(deb);
    for (const std::string& library : c.libraries) {
      EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                              [&](const std::string& n) { return n.starts_with(library); }))
          << c.package << ": " << library << " in " << controlField(deb, "Depends");
    }
    // Every other dependency is a Debian package that this machine, which
    // built the binaries against them, has installed.
    for (const std::string& name : names) {
      // The project's own libraries are not expected on this machine, so asking dpkg-query for
      // them would fail.
      if (name.starts_with("libqsk")) continue;
      const ProcessResult status = runProcess({QSK_DPKG_QUERY, "-W", "-f=${Status}", name});
      // The three words are the wanted state, the error flag and the actual state. A package that
      // was removed but left its configuration reads "deinstall ok config-files" and fails here.
      EXPECT_EQ(status.out, "install ok installed") << name << "\n" << describe(status);
    }
  }
  // The lower bound is the one that the kernel package offers in its shlibs line.
  EXPECT_THAT(controlField(requirePackage(kServicesPackage), "Depends"),
              HasSubstr(std::string(kKernelPackage) + " (>= 22.9.0)"));

  // The SDK needs the very same release of the libraries and of the
  // component its CMake package imports, and ICU's headers.
  const std::string sdkDepends = controlField(requirePackage(kSdkPackage), "Depends");
  // Read from a built package, so the comparison includes any Debian revision and needs no edit at
  // the next release.
  const std::string version = controlField(requirePackage(kRuntimePackage), "Version");
  for (const char* package : kRunPackages) {
    // The bound is "=" and not ">=": the SDK ships the unversioned .so names, while the versioned
    // files come with the library packages, so the two must match.
    EXPECT_THAT(sdkDepends, HasSubstr(std::string(package) + " (= " + version + ")"));
  }
  EXPECT_THAT(sdkDepends, HasSubstr("libicu-dev"));
}

// The packages installed with dpkg into a throwaway root whose database
// knows only the packages they depend on (as this machine has them), used
// from there, then purged.
TEST(DebianPackages, InstallIntoAnEmptyRootRunAndPurgeWithoutTrace) {
  TempDir root;
  std::string status;
  std::vector<std::string> debs;
  for (const char* package : kAllPackages) {
    const std::string deb = requirePackage(package);
    ASSERT_FALSE(deb.empty());
    debs.push_back(deb);
    for (const std::string& name : dependencyNames(deb)) {
      // These packages come from the archives in the same install command and have no stanza on
      // this machine. The prefix "qsk-" is needed here, unlike in the test above, because the SDK
      // depends on qsk-dfwconfig.
      if (name.starts_with("libqsk") || name.starts_with("qsk-")) continue;
      const ProcessResult stanza = runProcess({QSK_DPKG_QUERY, "-s", name});
      ASSERT_EQ(stanza.exitCode, 0) << describe(stanza);
      // The added newline gives the blank line that separates two stanzas in dpkg's status file.
      status += stanza.out + "\n";
    }
  }
  // This has to be in place before the first dpkg call: with an empty status file dpkg would find
  // the dependencies unmet and refuse to configure the packages.
  root.write("var/lib/dpkg/status", status);
  root.makeDir("var/lib/dpkg/info");
  root.makeDir("var/lib/dpkg/updates");
  // --root moves both the database and the target tree below the temporary directory; the install
  // and the purge share this start so that both act on the same root.
  const std::vector<std::string> dpkg = {QSK_DPKG, "--root=" + root.path()};

  std::vector<std::string> install = dpkg;
  install.push_back("--install");
  // All archives go into one call, so dpkg can satisfy the dependencies between them from the same
  // command.
  install.insert(install.end(), debs.begin(), debs.end());
  const ProcessResult installed = runProcess(install);
  ASSERT_EQ(installed.exitCode, 0) << describe(installed);
  for (const char* package : kAllPackages) {
    const ProcessResult state =
        runProcess({QSK_DPKG_QUERY, "--root=" + root.path(), "-W", "-f=${Status}", package});
    EXPECT_EQ(state.out, "install ok installed") << package << "\n" << describe(state);
  }

  // The installed tool checks the installed examples, from elsewhere.
  TempDir elsewhere;
  ProcessOptions fromElsewhere;
  // Neither the packages nor the examples are below this directory, so a tool that looked for its
  // component or messages relative to the working directory would fail.
  fromElsewhere.workingDirectory = elsewhere.path();
  const std::string tool = root.file("usr/bin/dfwconfig");
  const std::string examples = root.file("usr/share/qsk/examples");
  const ProcessResult check = runToolAt(tool, {"check", examples}, fromElsewhere);
  ASSERT_EQ(check.exitCode, 0) << describe(check);
  const std::vector<std::string> lines = splitLines(check.out);
  // Fatal, because the loop below indexes four lines.
  ASSERT_EQ(lines.size(), 4u) << check.out;
  // This is the order in which the tool must report the files; it is not alphabetical.
  const char* const files[] = {"RSM.xml", "DSC.xml", "SDC.xml", "NCC.xml"};
  for (int i = 0; i < 4; ++i) {
    // The two spaces on either side delimit the path, so a longer path that merely contains this
    // one does not match.
    EXPECT_THAT(lines[i], HasSubstr("  " + examples + "/" + files[i] + "  ")) << lines[i];
    EXPECT_THAT(lines[i], EndsWith(" records  ok")) << lines[i];
  }
  // The component and the message table both come from the packages.
  const ProcessResult missing = runToolAt(tool, {"ncc", root.file("absent.xml")}, fromElsewhere);
  EXPECT_EQ(missing.exitCode, 1) << describe(missing);
  EXPECT_THAT(missing.out, HasSubstr("DfwConfigReaderErrors(102): "));

  std::vector<std::string> purge = dpkg;
  // Purging also drops configuration files and the record of them, which a plain removal keeps.
  purge.push_back("--purge");
  purge.insert(purge.end(), std::begin(kAllPackages), std::end(kAllPackages));
  const ProcessResult purged = runProcess(purge);
  ASSERT_EQ(purged.exitCode, 0) << describe(purged);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
    const std::string relative = entry.path().lexically_relative(root.path()).string();
    // dpkg's database below var stays and is left out. Directories are visited too, so an empty
    // usr/share left behind would be reported just as a file would.
    if (!relative.starts_with("var")) left.push_back(relative);
  }
  EXPECT_THAT(left, ::testing::IsEmpty());
  // This machine's own database and tree never saw them (compared by name:
  // its database may change meanwhile for reasons of its own).
  const std::string hostStatus = readFile("/var/lib/dpkg/status");
  for (const char* package : kAllPackages) {
    // The newline ends the name: without it "qsk-dfwconfig" would also match the stanza of
    // "qsk-dfwconfig-dev".
    EXPECT_THAT(hostStatus, Not(HasSubstr(std::string("Package: ") + package + "\n"))) << package;
  }
  // This holds only on a machine where the packages are not installed for real, which is a
  // precondition of the whole test.
  EXPECT_FALSE(std::filesystem::exists("/usr/bin/dfwconfig"));
  EXPECT_FALSE(std::filesystem::exists(std::string("/usr/") + QSK_COMPONENT_DIR_REL));
}

TEST_F(UnpackedPackageTest, ToolFindsItsLibrariesAtTheFirstTry) {
  expectLibrariesFoundAtTheFirstTry(tool());
}

TEST_F(UnpackedPackageTest, ManualPageShowsEveryCommandAndOptionOfHelp) {
  ProcessOptions plain;
  // A wide page keeps lines from being wrapped, which could split the text searched for below; cat
  // as the pager passes the page straight to the output.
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
    // The line break and the seven spaces of man's body indent demand that the command starts a
    // line, so a mention inside a sentence does not count. The space after it rules out longer
    // words.
    EXPECT_THAT(page.out, HasSubstr("\n       " + command + " ")) << command;
  }
}

TEST_F(UnpackedPackageTest, CompletionOffersWhatHelpLists) {
  TempDir files;
  const std::string directory = files.makeDir("edir");
  const std::string file = files.write("efile.xml", "<configuration/>\n");
  // The path ends in "e", the first letter of both "edir" and "efile.xml", so a completion that
  // offers directories only can be told from one that offers files as well.
  const std::string partial = files.file("e");
  std::vector<std::string> longOptions;
  // Completing "--" can offer long options only, so the short ones that the help lists are taken
  // out of the expectation.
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
      {"words of --format", {"dfwconfig", "--format", ""}, {"json", "sarif", "text"}},
      {"words of --color after the command",
       {"dfwconfig", "ncc", "--color", "a"},
       {"always", "auto"}},
      {"no key of info", {"dfwconfig", "info", ""}, {}},
  };
  // Plays the part of the shell when Tab is pressed: it fills COMP_WORDS and COMP_CWORD, calls the
  // completion function and prints COMPREPLY, one entry a line. For the words dfwconfig, ncc and a
  // path, $# is 3 and COMP_CWORD is 2, the index of the last word. An empty reply prints nothing.
  const std::string script =
      "source \"$COMPLETION\"\n"
      "COMP_WORDS=(\"$@\")\n"
      "COMP_CWORD=$(($# - 1))\n"
      "_dfwconfig\n"
      "for word in \"${COMPREPLY[@]}\"; do printf '%s\\n' \"$word\"; done\n";
  ProcessOptions options;
  // Passed through the environment, so the path needs no quoting inside the script.
  options.environment["COMPLETION"] = root_.file("usr/share/bash-completion/completions/dfwconfig");
  for (const auto& c : cases) {
    // The argument after the script becomes $0. Without the extra "bash", "dfwconfig" would take
    // that place and be missing from "$@" and so from COMP_WORDS.
    std::vector<std::string> command = {QSK_BASH, "-c", script, "bash"};
    command.insert(command.end(), c.words.begin(), c.words.end());
    const ProcessResult r = runProcess(command, options);
    ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << describe(r);
    std::vector<std::string> offered = splitLines(r.out);
    std::vector<std::string> expected = c.offered;
    // Sorting both sides leaves the order of the offers open, but a word offered twice still fails
    // the comparison.
    std::sort(offered.begin(), offered.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected) << c.name;
  }
}

}  // namespace
}  // namespace QSK::Testing
