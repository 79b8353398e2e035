// The installed tree as `make install` leaves it: clients build against it
// alone (the CMake package and the pkg-config modules), the libraries carry
// their SONAMEs, the binaries are stripped and the tool works from there,
// finding its libraries without a search.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/install/install_support.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// `command` followed by this build's compiler flags for clients (a sanitizer
// build's clients need the sanitizer as well).
std::vector<std::string> withClientFlags(std::vector<std::string> command, const char* flags) {
  // The flags go after what the command already holds, so a caller chooses their place by when it
  // calls this. The list is taken by value, so the caller's own copy stays as it was.
  for (const std::string& flag : splitWords(flags)) command.push_back(flag);
  return command;
}

// Configures and builds the example consumer from the installed sources, then runs it and the
// installed tool on the same file. The tool's JSON supplies the lines that the consumer must
// print. Each ASSERT guards a step that the next one needs: no build without a configure, no run
// without a build.
TEST(InstalledSdk, ConsumerBuildsAgainstThePrefixAloneAndReadsTheExample) {
  const std::string prefix = installPrefix();
  TempDir build;
  // The compiler and linker flags travel as whole cache values, one argument each, where the
  // compiler calls of the later tests need them split into words. The export option makes CMake
  // write the compile_commands.json that is read below.
  const ProcessResult configure = runProcess(
      {QSK_CMAKE_COMMAND, "-S", prefix + "/share/qsk/examples/sdk-consumer", "-B", build.path(),
       // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): options joined to their values
       "-DCMAKE_PREFIX_PATH=" + prefix, "-DCMAKE_CXX_COMPILER=" QSK_CXX_COMPILER,
       "-DCMAKE_CXX_FLAGS=" QSK_CXX_FLAGS, "-DCMAKE_EXE_LINKER_FLAGS=" QSK_EXE_LINKER_FLAGS,
       "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"});
  ASSERT_EQ(configure.exitCode, 0) << describe(configure);
  const ProcessResult compile = runProcess({QSK_CMAKE_COMMAND, "--build", build.path()});
  ASSERT_EQ(compile.exitCode, 0) << describe(compile);

  // The package and every header came from the prefix, none from the tree.
  EXPECT_THAT(readFile(build.file("CMakeCache.txt")),
              HasSubstr("QSK_DIR:PATH=" + prefix + "/" QSK_LIBDIR_REL "/cmake/QSK\n"));
  // A build that succeeds does not show which headers it used, since the same ones exist in the
  // source tree. The recorded compile commands do: the prefix's include directory must be there,
  // and neither of the source tree's.
  const std::string compileCommands = readFile(build.file("compile_commands.json"));
  EXPECT_THAT(compileCommands, HasSubstr(prefix + "/include"));
  EXPECT_THAT(compileCommands, Not(HasSubstr(QSK_SOURCE_DIR "/qsk/include")));
  EXPECT_THAT(compileCommands, Not(HasSubstr(QSK_SOURCE_DIR "/framework")));

  // One line per record, as the installed tool reads the same file.
  const std::string example = prefix + "/share/qsk/examples/NCC.xml";
  const ProcessResult tool = runToolAt(prefix + "/bin/dfwconfig", {"--json", "ncc", example});
  ASSERT_EQ(tool.exitCode, 0) << describe(tool);
  // Each record becomes one line in the consumer's format. For instance, nodeClass A with the
  // counts 4, 2, 1 and 3 and the description x gives: A: maxProcesses=4 numProcesses=2
  // spareCount=1 totProcesses=3 description="x".
  std::vector<std::string> expected;
  // This form of parse throws on text that is not JSON, so the exit code is asserted first and a
  // failed run is reported with its output instead.
  const nlohmann::json outcome = nlohmann::json::parse(tool.out);
  for (const auto& r : outcome["records"]) {
    expected.push_back(r["nodeClass"].get<std::string>() +
                       ": maxProcesses=" + std::to_string(r["maxProcesses"].get<int>()) +
                       " numProcesses=" + std::to_string(r["numProcesses"].get<int>()) +
                       " spareCount=" + std::to_string(r["spareCount"].get<int>()) +
                       " totProcesses=" + std::to_string(r["totProcesses"].get<int>()) +
                       " description=\"" + r["description"].get<std::string>() + "\"");
  }
  // Without a fixed count, an empty record list would match a consumer that prints nothing, and
  // the comparison below would pass. Changing the number of node classes in the example means
  // changing this number here and in the other tests that read it.
  ASSERT_EQ(expected.size(), 6u) << tool.out;
  const std::string consumer = build.file("read_node_classes");
  const ProcessResult read = runProcess({consumer, example});
  ASSERT_EQ(read.exitCode, 0) << describe(read);
  // The vectors are compared element by element, so the order of the records counts as well as
  // their text.
  EXPECT_EQ(splitLines(read.out), expected);

  // A failed read renders with the installed message table.
  const ProcessResult missing = runProcess({consumer, prefix + "/absent.xml"});
  // The consumer reports the failure on its standard error, while the tool prints the same kind of
  // message on standard output, as ToolWorksFromItsPrefix checks.
  EXPECT_EQ(missing.exitCode, 1) << describe(missing);
  EXPECT_THAT(missing.err, HasSubstr("DfwConfigReaderErrors(102): "));
  EXPECT_THAT(missing.err, HasSubstr(prefix + "/absent.xml"));
}

TEST(InstalledSdk, PkgConfigModulesBuildClients) {
  // Each case is a whole program built with the flags of one module, and its standard output must
  // match exactly. The first sets a value of two paths, "/a:/b", and so must print 2.
  static const struct {
    const char* name;
    const char* module;
    const char* program;
    const char* expected;
  } cases[] = {
      {"kernel library", "qsk-kernel",
       "#include <iostream>\n"
       "#include \"qsk/environment.h\"\n"
       "int main() {\n"
       "  setQSKEnvValue_22_9(\"Resource\", \"/a:/b\");\n"
       "  std::cout << getQSKEnv_22_9(\"Resource\").length() << '\\n';\n"
       "}\n",
       "2\n"},
      {"framework services", "qsk-services",
       "#include <iostream>\n"
       "#include \"qsk/services/standard_services.h\"\n"
       "#include \"qsk/services/system_utils.h\"\n"
       "int main() {\n"
       "  QSK::Kernel::ComponentHost host;\n"
       "  QSK::Services::registerStandardServices(host, {});\n"
       "  QSKResult_22_9 result;\n"
       "  const char* name = QSK::Util::SystemUtils::kSystemUtilsService;\n"
       "  const QSKIService s = host.getService(name, \"\", result);\n"
       "  std::cout << (result.ok() && s ? \"served\" : \"refused\") << '\\n';\n"
       "}\n",
       "served\n"},
  };
  const std::string prefix = installPrefix();
  ProcessOptions pkgConfig;
  // pkg-config searches these directories before its default ones, so the modules of the prefix
  // win over any of the same name installed on the system.
  pkgConfig.environment["PKG_CONFIG_PATH"] = prefix + "/" QSK_LIBDIR_REL "/pkgconfig";
  for (const auto& c : cases) {
    const ProcessResult flags =
        runProcess({QSK_PKG_CONFIG, "--cflags", "--libs", c.module}, pkgConfig);
    ASSERT_EQ(flags.exitCode, 0) << c.name << "\n" << describe(flags);
    const std::vector<std::string> words = splitWords(flags.out);
    for (const std::string& word : words) {
      // Dropping the first two characters turns "-I/p/include" into "/p/include". Both sides are
      // made canonical because the module may spell the directory differently, through a link or
      // with "..", and still mean the same place.
      if (word.starts_with("-I")) {
        EXPECT_EQ(fs::canonical(word.substr(2)), fs::canonical(prefix + "/include")) << c.name;
      }
    }

    TempDir work;
    const std::string source = work.write("client.cpp", c.program);
    std::vector<std::string> command =
        withClientFlags({QSK_CXX_COMPILER, "-std=c++20"}, QSK_CXX_FLAGS);
    // The source comes before the words from pkg-config because a linker may resolve libraries in
    // the order given: a library named before the object that needs it can be passed over.
    command.insert(command.end(), {source, "-o", work.file("client")});
    command.insert(command.end(), words.begin(), words.end());
    const ProcessResult compile = runProcess(withClientFlags(command, QSK_EXE_LINKER_FLAGS));
    ASSERT_EQ(compile.exitCode, 0) << c.name << "\n" << describe(compile);

    ProcessOptions installedLibraries;
    // The client is run from a temporary directory, so the loader is told where the installed
    // libraries are. The run then does not depend on a search path written into the client at link
    // time.
    installedLibraries.environment["LD_LIBRARY_PATH"] = prefix + "/" QSK_LIBDIR_REL;
    const ProcessResult run = runProcess({work.file("client")}, installedLibraries);
    EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << describe(run);
    EXPECT_EQ(run.out, c.expected) << c.name;
  }
}

// A client that knows the installed tree only through pkg-config: the
// example consumer, told where the component and the message tables are by
// the variables of the module qsk-dfwconfigreader.
TEST(InstalledSdk, PkgConfigClientFindsTheComponentThroughTheModuleVariables) {
  const std::string prefix = installPrefix();
  ProcessOptions pkgConfig;
  pkgConfig.environment["PKG_CONFIG_PATH"] = prefix + "/" QSK_LIBDIR_REL "/pkgconfig";
  // Runs pkg-config with the given arguments and returns its output without the final newline. It
  // checks with EXPECT because a fatal ASSERT returns without a value, which a function that
  // returns a string cannot do.
  const auto query = [&](const std::vector<std::string>& args) {
    std::vector<std::string> command = {QSK_PKG_CONFIG};
    command.insert(command.end(), args.begin(), args.end());
    const ProcessResult r = runProcess(command, pkgConfig);
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    // For "/p/x.so\n" the last character that is no newline is at 6, so the first 7 are kept. With
    // empty output the search gives npos, and adding 1 wraps it to 0, which yields an empty
    // string.
    return r.out.substr(0, r.out.find_last_not_of('\n') + 1);
  };
  const std::string component = query({"--variable=component", "qsk-dfwconfigreader"});
  const std::string messages = query({"--variable=messagedir", "qsk-dfwconfigreader"});
  // An unknown variable would leave an empty path, which is no regular file. The test must stop
  // here, since fs::canonical below throws for a path that does not exist.
  ASSERT_TRUE(fs::is_regular_file(component)) << component;
  EXPECT_EQ(fs::canonical(component),
            fs::canonical(prefix + "/" QSK_COMPONENT_DIR_REL "/libDfwConfigReader.so"));
  EXPECT_TRUE(fs::is_regular_file(messages + "/DfwConfigReaderErrors.msg")) << messages;

  TempDir work;
  std::vector<std::string> command =
      withClientFlags({QSK_CXX_COMPILER, "-std=c++20"}, QSK_CXX_FLAGS);
  // The quotes belong to the values, so that each macro expands to a C++ string literal: the path
  // /p/c.so is passed as -DQSK_COMPONENT_FILE="/p/c.so".
  command.insert(command.end(), {"-DQSK_COMPONENT_FILE=\"" + component + "\"",
                                 "-DQSK_MESSAGE_DIR=\"" + messages + "\"",
                                 prefix + "/share/qsk/examples/sdk-consumer/read_node_classes.cpp",
                                 "-o", work.file("client")});
  // One query for both modules gives a single set of flags. Its words follow the source file for
  // the sake of the link order, as in the test above.
  for (const std::string& word :
       splitWords(query({"--cflags", "--libs", "qsk-dfwconfigreader", "qsk-services"}))) {
    command.push_back(word);
  }
  const ProcessResult compile = runProcess(withClientFlags(command, QSK_EXE_LINKER_FLAGS));
  ASSERT_EQ(compile.exitCode, 0) << describe(compile);

  ProcessOptions installedLibraries;
  installedLibraries.environment["LD_LIBRARY_PATH"] = prefix + "/" QSK_LIBDIR_REL;
  const ProcessResult read =
      runProcess({work.file("client"), prefix + "/share/qsk/examples/NCC.xml"}, installedLibraries);
  ASSERT_EQ(read.exitCode, 0) << describe(read);
  // Counting the lines is enough here: their text is compared with the tool's records in the first
  // test.
  EXPECT_EQ(splitLines(read.out).size(), 6u) << read.out;
  const ProcessResult missing =
      runProcess({work.file("client"), prefix + "/absent.xml"}, installedLibraries);
  EXPECT_EQ(missing.exitCode, 1) << describe(missing);
  EXPECT_THAT(missing.err, HasSubstr("DfwConfigReaderErrors(102): "));
}

// find_package(QSK ... COMPONENTS ...) against the installed tree, and
// against a copy of it that lacks the component's targets file.
TEST(InstalledSdk, CMakePackageComponentsAreFoundOrNamedAsMissing) {
  const std::string prefix = installPrefix();
  TempDir partial;
  // The test removes a file, so it works on a copy and leaves the prefix whole for the other
  // tests. Links are copied as links, which keeps the chain of library names as it was installed.
  fs::copy(prefix, partial.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  fs::remove(partial.file(QSK_LIBDIR_REL "/cmake/QSK/QSKDfwConfigReaderTargets.cmake"));
  // The expected texts are parts of the output. A case that ends in a newline also pins where the
  // reason ends, while "not installed: no " stops short of the rest of the message.
  static const struct {
    const char* name;
    const char* arguments;  // after find_package(QSK 22.9 CONFIG
    bool partialTree;
    const char* expected;  // in the configure output: found, targets, reason
  } cases[] = {
      {"kernel library alone", "COMPONENTS KernelUtil", false,
       "found=1 KernelUtil=1 Services=0 DfwConfigReader=0"},
      {"services bring the kernel library", "COMPONENTS Services", false,
       "found=1 KernelUtil=1 Services=1 DfwConfigReader=0"},
      {"none asked: all", "", false, "found=1 KernelUtil=1 Services=1 DfwConfigReader=1"},
      {"component", "COMPONENTS DfwConfigReader", false,
       "found=1 KernelUtil=0 Services=0 DfwConfigReader=1"},
      {"unknown component", "COMPONENTS KernelUtil Reader", false,
       "found=0 KernelUtil=1 Services=0 DfwConfigReader=0 reason=missing component(s): Reader (no "
       "such component of QSK, which has KernelUtil, Services, DfwConfigReader)\n"},
      {"unknown optional component", "COMPONENTS KernelUtil OPTIONAL_COMPONENTS Reader", false,
       "found=1 KernelUtil=1 Services=0 DfwConfigReader=0"},
      {"component not installed", "COMPONENTS KernelUtil DfwConfigReader", true,
       "found=0 KernelUtil=1 Services=0 DfwConfigReader=0 reason=missing component(s): "
       "DfwConfigReader (not installed: no "},
      {"libraries without the component", "COMPONENTS Services", true,
       "found=1 KernelUtil=1 Services=1 DfwConfigReader=0"},
  };
  for (const auto& c : cases) {
    // A new project for each case means a new CMake cache, so neither a package directory nor a
    // result found by one case can carry over to the next.
    TempDir project;
    // The project prints its findings as one status line. It starts with found=1 or found=0, and
    // each pass of the loop adds a part such as " Services=1" if that imported target exists.
    // Checking the targets shows what a client could really link, beyond what QSK_FOUND claims.
    // Empty arguments leave a plain find_package call without components.
    project.write("CMakeLists.txt",
                  std::string("cmake_minimum_required(VERSION 3.25)\n"
                              "project(client LANGUAGES CXX)\n"
                              "find_package(QSK 22.9 CONFIG ") +
                      c.arguments +
                      ")\n"
                      "set(seen found=${QSK_FOUND})\n"
                      "foreach(t KernelUtil Services DfwConfigReader)\n"
                      "  if(TARGET QSK::${t})\n"
                      "    string(APPEND seen \" ${t}=1\")\n"
                      "  else()\n"
                      "    string(APPEND seen \" ${t}=0\")\n"
                      "  endif()\n"
                      "endforeach()\n"
                      "message(STATUS \"${seen} reason=${QSK_NOT_FOUND_MESSAGE}\")\n");
    const ProcessResult configure =
        runProcess({QSK_CMAKE_COMMAND, "-S", project.path(), "-B", project.file("build"),
                    "-DCMAKE_PREFIX_PATH=" + (c.partialTree ? partial.path() : prefix),
                    std::string("-DCMAKE_CXX_COMPILER=") + QSK_CXX_COMPILER});
    EXPECT_THAT(configure.out + configure.err, HasSubstr(c.expected)) << c.name;
    // This holds for the cases with found=0 too: find_package is called without REQUIRED, so a
    // package that is not found does not end the configure, and the status line is still printed.
    EXPECT_EQ(configure.exitCode, 0) << c.name << "\n" << describe(configure);
  }
}

TEST(InstalledTree, LibrariesCarryTheirSonameAndBinariesAreStripped) {
  static const struct {
    const char* file;
    const char* soname;  // empty: none (the tool, and the component: a plugin loaded by path)
  } cases[] = {
      {"bin/dfwconfig", ""},
      {QSK_LIBDIR_REL "/libQSKKernelUtil_22_9.so.22.9.0", "libQSKKernelUtil_22_9.so.22.9"},
      {QSK_LIBDIR_REL "/libQSKServices_22_9.so.22.9.0", "libQSKServices_22_9.so.22.9"},
      {QSK_COMPONENT_DIR_REL "/libDfwConfigReader.so", ""},
  };
  const std::string prefix = installPrefix();
  for (const auto& c : cases) {
    const std::string file = prefix + "/" + c.file;
    // The wide format keeps readelf from breaking or shortening long lines, which the text
    // searches below rely on.
    const ProcessResult dynamic = runProcess({QSK_READELF, "-d", "-W", file});
    ASSERT_EQ(dynamic.exitCode, 0) << c.file << "\n" << describe(dynamic);
    if (*c.soname == '\0') {
      EXPECT_THAT(dynamic.out, Not(HasSubstr("(SONAME)"))) << c.file;
    } else {
      // The closing bracket makes the match exact: a soname ending in .so.22.9.0 would not pass
      // for one ending in .so.22.9.
      EXPECT_THAT(dynamic.out, HasSubstr("Library soname: [" + std::string(c.soname) + "]"))
          << c.file;
      // The name the loader looks for, and the link name of the SDK.
      const std::string linkName =
          std::string(c.soname).substr(0, std::string(c.soname).rfind(".so") + 3);
      // The link name is the soname cut right after ".so": in libQSKServices_22_9.so.22.9 that is
      // found at 19, so 22 characters remain, libQSKServices_22_9.so. Both names must resolve to
      // the fully versioned file, and canonical throws if either is absent.
      const std::string libdir = prefix + "/" QSK_LIBDIR_REL "/";
      EXPECT_EQ(fs::canonical(libdir + c.soname), fs::canonical(file)) << c.file;
      EXPECT_EQ(fs::canonical(libdir + linkName), fs::canonical(file)) << c.file;
    }
    const ProcessResult sections = runProcess({QSK_READELF, "-S", "-W", file});
    ASSERT_EQ(sections.exitCode, 0) << c.file << "\n" << describe(sections);
    // Stripping removes the debug sections and .symtab. The .dynsym section stays, as dynamic
    // linking needs it, and its name does not match either search.
    EXPECT_THAT(sections.out, Not(HasSubstr(".debug_"))) << c.file;
    EXPECT_THAT(sections.out, Not(HasSubstr(".symtab"))) << c.file;
  }
}

TEST(InstalledTree, ToolWorksFromItsPrefix) {
  const std::string prefix = installPrefix();
  const std::string tool = prefix + "/bin/dfwconfig";
  const std::string example = prefix + "/share/qsk/examples/NCC.xml";
  const ProcessResult good = runToolAt(tool, {"--json", "ncc", example});
  ASSERT_EQ(good.exitCode, 0) << describe(good);
  const nlohmann::json outcome = nlohmann::json::parse(good.out);
  // The outcome names the file just as it was given on the command line.
  EXPECT_EQ(outcome["file"], example);
  EXPECT_EQ(outcome["records"].size(), 6u);

  // The message table comes from the installed tree too.
  const ProcessResult missing = runToolAt(tool, {"ncc", prefix + "/absent.xml"});
  EXPECT_EQ(missing.exitCode, 1) << describe(missing);
  EXPECT_THAT(missing.out, HasSubstr("DfwConfigReaderErrors(102): "));
}

// No library search of the tool's start-up misses, nor any of the
// component's: each library is where the loader looks first.
TEST(InstalledTree, ToolAndBuildTreeToolFindTheirLibrariesAtTheFirstTry) {
  // The helper clears LD_LIBRARY_PATH, so a setting in the caller's environment cannot hide a
  // miss. Its checks are not fatal, so the second tool is examined even when the first one fails.
  expectLibrariesFoundAtTheFirstTry(installPrefix() + "/bin/dfwconfig");
  expectLibrariesFoundAtTheFirstTry(toolPath());
}

}  // namespace
}  // namespace QSK::Testing
