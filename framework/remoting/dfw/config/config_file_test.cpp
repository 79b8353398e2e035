#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/remoting/dfw/config/dfwconfigreader.h"
#include "framework/remoting/dfw/config/testing/fake_configuration.h"
#include "framework/remoting/dfw/config/testing/reader_fixture.h"
#include "qsk/environment.h"
#include "qsk/services/system_utils.h"
#include "tests/support/test_support.h"

namespace QSK::Framework::Remoting {
namespace {

namespace fs = std::filesystem;
using Access = DfwConfigReaderTestAccess;
using QSK::Testing::FakeConfigurationManager;
using QSK::Testing::FakeObject;
using QSK::Testing::kRefusedStatus;
using QSK::Testing::ReaderFixture;
using QSK::Testing::refusal;
using QSK::Testing::TempDir;
using QSK::Testing::utf8;
using QSK::Util::SystemUtils::QSKIFileUtilsInterface;
using QSK::Util::SystemUtils::QSKIPathUtilsInterface;

// The name under which the reads here register their configuration, and the environment key that
// is consulted when the caller gives no file name.
constexpr const char* kConfigName = "node_classes";
constexpr const char* kKey = "RemotingNCConfigFile";
constexpr const char* kManager = "QSK.Framework.ConfigurationManager";
constexpr const char* kSystemUtils = "QSK.Util.SystemUtils";

// Holds exactly one entry, node_classes.a.max_processes, which the tests count or look for by
// name.
constexpr const char* kValidFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<configuration><node_classes><a><max_processes type=\"int\">1</max_processes></a>"
    "</node_classes></configuration>\n";

// Makes `path` the working directory until destruction.
class WorkingDirectory {
 public:
  // The old directory is saved in the initialiser, before the body changes it; the other order
  // would save the new one.
  explicit WorkingDirectory(const fs::path& path) : saved_(fs::current_path()) {
    fs::current_path(path);
  }
  ~WorkingDirectory() { fs::current_path(saved_); }
  // A copy would restore the saved directory a second time, at a moment nobody expects.
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  fs::path saved_;
};

icu::UnicodeString ustring(const std::string& text) { return icu::UnicodeString::fromUTF8(text); }

// A file tree below a fresh directory, and the working directory in its
// "w". In every text "@" stands for the tree's root (its canonical path) and
// "@/w" for the working directory as the system reports it (with the
// system's own separator).
class Tree {
 public:
  // Valid files (or directories) at `files`, `resources` as the "Resource"
  // list and `environment` as the value of kKey.
  Tree(const std::vector<const char*>& files, const std::vector<const char*>& resources,
       const char* environment)
      : root_(fs::canonical(dir_.path()).string()),
        inside_(dir_.makeDir("w")),
        working_(fs::current_path().string()) {
    // Paths are relative to the temporary directory, not to the working directory, which is
    // already "w" by now.
    for (const char* file : files) add(file);
    // Appended one by one, so the list order of the case is the order in which the reader
    // searches.
    for (const char* directory : resources) appendQSKEnv_22_9("Resource", expand(directory));
    // Set even when the case has no environment name; the reader treats an empty value as none and
    // goes on to the default.
    setQSKEnvValue_22_9(kKey, expand(environment));
  }

  std::string expand(const std::string& text) const {
    std::string out;
    std::string_view rest = text;
    // Matches "@/w" alone or before a "/", so a name such as "@/w2" would still expand from the
    // root. For "@/w/n.xml" the working directory replaces the first three characters and "/n.xml"
    // is left for the loop.
    if (rest.starts_with("@/w") && (rest.size() == 3 || rest[3] == '/')) {
      out = working_;
      rest.remove_prefix(3);
    }
    // "@" is replaced wherever it stands, not just in front. With the root /t, "r@/a/n.xml"
    // becomes r/t/a/n.xml, the very place where joining the directory /t/r with the absolute name
    // /t/a/n.xml would lead. The case that uses it would find that file if absolute names were
    // searched in the resource directories.
    for (const char c : rest) {
      if (c == '@') {
        out += root_;
      } else {
        out += c;
      }
    }
    return out;
  }

 private:
  // A valid file at `relative`, or a directory when it ends with "/".
  void add(const std::string& relative) const {
    // An entry such as "r/" gives a resource directory that exists but does not contain the wanted
    // file.
    if (relative.ends_with("/")) {
      dir_.makeDir(expand(relative));
    } else {
      dir_.write(expand(relative), kValidFile);
    }
  }

  // The member order matters. The root comes from dir_, and working_ is read once inside_ has
  // changed the directory. Destruction runs the other way, so the old working directory is back
  // before dir_ goes.
  TempDir dir_;
  std::string root_;
  WorkingDirectory inside_;
  std::string working_;
};

// One row of the search table. Texts may use "@" as Tree expands it, and a status of 0 stands for
// success.
struct SearchCase {
  const char* name;
  std::vector<const char*> files;      // below the root
  std::vector<const char*> resources;  // the "Resource" list
  const char* environment;             // the value of kKey
  const char* given;                   // the caller's name
  const char* default_file;
  std::int32_t status;
  const char* resolved;  // the file name afterwards, or the parameter of 102
};

// What one read_config_file call hands back.
struct FileRead {
  icu::UnicodeString name;  // the file name, resolved by the call
  QSKSmartPointer<QSKIConfigurationInterface> configuration;
  QSKSequence<icu::UnicodeString> names;
  QSKResult_22_9 result;
};

class ConfigFileTest : public ReaderFixture {
 protected:
  // read_config_file of `reader` for `file`, under kConfigName and kKey.
  static FileRead readConfigFile(const ReaderHandle& reader, const std::string& file,
                                 const std::string& defaultFile = "") {
    // The fields are filled in place: name goes in as the given file and comes out resolved, while
    // the other three start empty.
    FileRead read{ustring(file), {}, {}, {}};
    read.result = Access::read_config_file(object(reader), read.name, read.configuration,
                                           read.names, kConfigName, kKey, ustring(defaultFile));
    return read;
  }
};

// Each row lays out files so that a wrong search order would give another path or another status.
// Several rows put a file of the same name in a later place as well, to show that the earlier one
// wins.
TEST_F(ConfigFileTest, FindsTheFileInTheDocumentedOrder) {
  static const SearchCase cases[] = {
      {"absolute name where it stands", {"a/n.xml"}, {}, "", "@/a/n.xml", "", 0, "@/a/n.xml"},
      {"absolute name missing: no directory search",
       {"r@/a/n.xml"},
       {"@/r"},
       "",
       "@/a/n.xml",
       "",
       kFileNotFound,
       "@/a/n.xml"},
      {"relative name in the working directory", {"w/n.xml"}, {}, "", "n.xml", "", 0, "@/w/n.xml"},
      {"working directory before the resources",
       {"w/n.xml", "r/n.xml"},
       {"@/r"},
       "",
       "n.xml",
       "",
       0,
       "@/w/n.xml"},
      {"relative name in a resource directory",
       {"r/n.xml"},
       {"@/q", "@/r"},
       "",
       "n.xml",
       "",
       0,
       "@/r/n.xml"},
      {"the first resource directory wins",
       {"r1/n.xml", "r2/n.xml"},
       {"@/r1", "@/r2"},
       "",
       "n.xml",
       "",
       0,
       "@/r1/n.xml"},
      {"relative resource directory",
       {"w/sub/n.xml"},
       {"sub"},
       "",
       "n.xml",
       "",
       0,
       "@/w/sub/n.xml"},
      {"relative name with a directory",
       {"r/d/n.xml"},
       {"@/r"},
       "",
       "d/n.xml",
       "",
       0,
       "@/r/d/n.xml"},
      {"relative name nowhere", {"r/"}, {"@/r"}, "", "n.xml", "", kFileNotFound, "n.xml"},
      {"environment name in the working directory",
       {"w/e.xml"},
       {},
       "e.xml",
       "",
       "",
       0,
       "@/w/e.xml"},
      {"environment name only in a resource directory",
       {"r/e.xml"},
       {"@/r"},
       "e.xml",
       "",
       "",
       kFileNotFound,
       "e.xml"},
      {"absolute environment name", {"a/e.xml"}, {}, "@/a/e.xml", "", "", 0, "@/a/e.xml"},
      {"the caller's name before the environment",
       {"w/n.xml", "w/e.xml"},
       {},
       "e.xml",
       "n.xml",
       "",
       0,
       "@/w/n.xml"},
      {"the environment before the default",
       {"w/e.xml", "w/SDC.xml"},
       {},
       "e.xml",
       "",
       "SDC.xml",
       0,
       "@/w/e.xml"},
      {"default in the working directory",
       {"w/SDC.xml", "r/SDC.xml"},
       {"@/r"},
       "",
       "",
       "SDC.xml",
       0,
       "@/w/SDC.xml"},
      {"default in the second resource directory",
       {"r2/SDC.xml"},
       {"@/r1", "@/r2"},
       "",
       "",
       "SDC.xml",
       0,
       "@/r2/SDC.xml"},
      {"default nowhere", {}, {"@/r"}, "", "", "SDC.xml", kFileNotFound, "SDC.xml"},
      {"no name at all", {"w/n.xml"}, {"@/w"}, "", "", "", kNoFileSpecified, nullptr},
  };
  for (const auto& c : cases) {
    // The resource list is appended to, so without this the directories of the previous row would
    // be searched too.
    resetEnvironment();
    // Has to exist before the read and last until the end of the pass, since it sets both the
    // environment and the working directory.
    const Tree tree(c.files, c.resources, c.environment);

    ReaderHandle reader = makeReader();
    const auto [name, configuration, names, result] =
        readConfigFile(reader, tree.expand(c.given), c.default_file);

    // Ends the test on a wrong status, because the checks below depend on which outcome it was.
    ASSERT_EQ(result.status(), c.status) << c.name << ": " << result.toString(0, 1);
    if (c.status == 0) {
      const std::string resolved = tree.expand(c.resolved);
      // The caller's string, the reader's file name and its text form must agree after a
      // successful search.
      EXPECT_EQ(utf8(name), resolved) << c.name;
      EXPECT_EQ(utf8(Access::remoting_file(object(reader))), resolved) << c.name;
      EXPECT_EQ(Access::remoting_file_text(object(reader)), resolved) << c.name;
      EXPECT_EQ(names.length(), 1u) << c.name;
      // A successful read keeps the manager, which the release step needs later to drop the
      // configuration.
      EXPECT_TRUE(Access::holds_config_manager(object(reader))) << c.name;
    } else if (c.status == kFileNotFound) {
      ASSERT_EQ(result.paramCount(), 1) << c.name;
      // The error names the file as it was asked for: a relative name that is found nowhere stays
      // "n.xml" and is not made absolute.
      EXPECT_EQ(result.param(0), tree.expand(c.resolved)) << c.name;
      // The search failed before the manager was asked for anything, so there is no configuration
      // to hand back.
      EXPECT_TRUE(configuration.isNull()) << c.name;
    } else {
      EXPECT_EQ(result.paramCount(), 0) << c.name;
    }
    // Run for failed rows as well, where no manager is held and the step just clears the name.
    Access::release_configuration(object(reader));
  }
}

// System utilities whose existence test, for the paths in `flaky`, fails
// while reporting the file as there; everything else goes to the real
// service. Counts the calls.
class FlakySystemUtils final : public FakeObject<QSKIFileUtilsInterface, QSKIPathUtilsInterface> {
 public:
  // Both interfaces come from one service object, just as the reader narrows a single handle to
  // the two; the fake therefore has to offer both.
  explicit FlakySystemUtils(const QSKIService& real)
      : files_(narrow<QSKIFileUtilsInterface>(real)),
        paths_(narrow<QSKIPathUtilsInterface>(real)) {}

  QSKResult_22_9 fileExists(const icu::UnicodeString& path, bool& exists) override {
    ++calls;
    // The comparison is on exact text, so a path must be listed as the reader passes it: for a
    // relative name in the working directory, that is the absolute form.
    if (flaky.count(utf8(path)) != 0) {
      // The flag says yes while the status says no. This is the one combination in which the
      // strict and the lenient test differ.
      exists = true;
      return refusal("fileExists");
    }
    return files_->fileExists(path, exists);
  }
  icu::UnicodeString getAbsolutePath(const icu::UnicodeString& path) override {
    ++calls;
    return paths_->getAbsolutePath(path);
  }
  bool isAbsolutePath(const icu::UnicodeString& path) override {
    ++calls;
    return paths_->isAbsolutePath(path);
  }

  std::set<std::string> flaky;
  // Counts calls of the three methods together, so zero means that neither files nor paths were
  // asked about.
  int calls = 0;

 private:
  QSKSmartPointer<QSKIFileUtilsInterface> files_;
  QSKSmartPointer<QSKIPathUtilsInterface> paths_;
};

// In the first row r1 reports its file with a failed status and is skipped, so r2 supplies the
// name. The other rows create no file at all; they can succeed only because the flag is believed
// there.
TEST_F(ConfigFileTest, AFailedExistenceTestCountsAsMissingOnlyInTheDirectorySearch) {
  static const struct {
    const char* name;
    std::vector<const char*> files;
    std::vector<const char*> resources;
    const char* environment;
    const char* given;
    const char* flaky;
    const char* resolved;
  } cases[] = {
      {"directory search skips it",
       {"r1/n.xml", "r2/n.xml"},
       {"@/r1", "@/r2"},
       "",
       "n.xml",
       "@/r1/n.xml",
       "@/r2/n.xml"},
      {"working directory trusts the flag", {}, {}, "", "n.xml", "@/w/n.xml", "@/w/n.xml"},
      {"absolute name trusts the flag", {}, {}, "", "@/x.xml", "@/x.xml", "@/x.xml"},
      {"environment name trusts the flag", {}, {}, "n.xml", "", "@/w/n.xml", "@/w/n.xml"},
  };
  // Taken before the first fake is served; the fakes of all rows forward to this one object.
  const QSKIService real = realService(kSystemUtils);
  for (const auto& c : cases) {
    resetEnvironment();
    const Tree tree(c.files, c.resources, c.environment);
    FlakySystemUtils utils(real);
    utils.flaky.insert(tree.expand(c.flaky));
    serve(kSystemUtils, utils);
    {
      // The inner block ends the reader before the fake's references are counted.
      ReaderHandle reader = makeReader();
      icu::UnicodeString name = ustring(tree.expand(c.given));
      // Calls the search step alone. A whole read would go on to load a file that does not exist
      // in most of these rows.
      const QSKResult_22_9 result =
          Access::set_remoting_file(object(reader), name, kKey, icu::UnicodeString());
      EXPECT_TRUE(result.ok()) << c.name << ": " << result.toString(0, 1);
      EXPECT_EQ(utf8(name), tree.expand(c.resolved)) << c.name;
    }
    // Zero shows that the handle and the two narrowed pointers of the search gave back what they
    // took.
    EXPECT_EQ(utils.references(), 0) << c.name;
  }
}

TEST_F(ConfigFileTest, NoFileSpecifiedTouchesNoFile) {
  FlakySystemUtils utils(realService(kSystemUtils));
  serve(kSystemUtils, utils);
  ReaderHandle reader = makeReader();
  icu::UnicodeString name;
  const QSKResult_22_9 result =
      Access::set_remoting_file(object(reader), name, kKey, icu::UnicodeString());
  EXPECT_EQ(result.status(), kNoFileSpecified);
  // The search obtains the service but must decide that there is no name before it calls a method
  // on it.
  EXPECT_EQ(utils.calls, 0);
}

// The two services fail at different points: the system utilities inside the search, the manager
// once the file has been located. In both cases the refusal must reach the caller with its status
// and parameter intact.
TEST_F(ConfigFileTest, ARefusedServicePassesItsResultUnchanged) {
  for (const char* service : {kSystemUtils, kManager}) {
    const TempDir dir;
    const std::string file = dir.write("n.xml", kValidFile);
    const auto refused = interpose(service, 1);
    ReaderHandle reader = makeReader();
    const auto [name, configuration, names, result] = readConfigFile(reader, file);
    EXPECT_EQ(result.status(), kRefusedStatus) << service;
    ASSERT_EQ(result.paramCount(), 1) << service;
    EXPECT_EQ(result.param(0), service);
    // A refused request is not repeated.
    EXPECT_EQ(refused->requests, 1) << service;
    // For the manager this depends on the release in the failure branch, which follows the attempt
    // to take the interface.
    EXPECT_FALSE(Access::holds_config_manager(object(reader))) << service;
    EXPECT_TRUE(configuration.isNull()) << service;
  }
}

TEST_F(ConfigFileTest, AFailedGetConfigurationPassesUnchangedAndReleaseStillDrops) {
  const TempDir dir;
  const std::string file = dir.write("n.xml", kValidFile);
  // Declared outside the inner block, so it outlives the reader that holds it and its references
  // can be counted at the end.
  FakeConfigurationManager manager;
  serve(kManager, manager);
  {
    ReaderHandle reader = makeReader();
    const auto [name, configuration, names, result] = readConfigFile(reader, file);
    EXPECT_EQ(result.status(), kRefusedStatus);
    ASSERT_EQ(result.paramCount(), 1);
    EXPECT_EQ(result.param(0), "getConfiguration");
    // This drop comes from the read itself, which clears the name before it asks for a
    // configuration.
    EXPECT_EQ(manager.dropped, std::vector<std::string>{kConfigName});
    Access::release_configuration(object(reader));
    // The second drop comes from the release step: a failed getConfiguration leaves the manager
    // and the name with the reader.
    EXPECT_EQ(manager.dropped, (std::vector<std::string>{kConfigName, kConfigName}));
    EXPECT_TRUE(Access::config_name(object(reader)).empty());
  }
  EXPECT_EQ(manager.references(), 0);
}

// Something exists at the path in each row, even for the directory, so the search succeeds and the
// failure has to come from the load.
TEST_F(ConfigFileTest, FilesTheManagerCannotLoadFailWithItsResult) {
  static const struct {
    const char* name;
    const char* content;  // nullptr: a directory
  } cases[] = {
      {"not well-formed", "<configuration><a>1</configuration>"},
      {"two document elements", "<configuration/><configuration/>"},
      {"document type declaration", "<!DOCTYPE configuration><configuration/>"},
      {"bad integer", "<configuration><a type=\"int\">x</a></configuration>"},
      {"empty file", ""},
      {"a directory", nullptr},
  };
  for (const auto& c : cases) {
    const TempDir dir;
    const std::string file =
        c.content != nullptr ? dir.write("n.xml", c.content) : dir.makeDir("n.xml");
    ReaderHandle reader = makeReader();
    const auto [name, configuration, names, result] = readConfigFile(reader, file);
    EXPECT_FALSE(result.ok()) << c.name;
    // Guards against a row that passes for the wrong reason, namely a file that was never located.
    EXPECT_NE(result.status(), kFileNotFound) << c.name;
    EXPECT_NE(result.toString(0, 1).find(file), std::string::npos)
        << c.name << ": " << result.toString(0, 1);
    // The entries are listed after a successful load, so a failed one leaves the sequence as it
    // came in.
    EXPECT_TRUE(names.empty()) << c.name;
    // The configuration was registered before the load failed, and it stays so until this step.
    Access::release_configuration(object(reader));
  }
}

// The entry names of `configuration`, in its order.
std::vector<std::string> namesOf(QSKIConfigurationInterface& configuration) {
  QSKSequence<icu::UnicodeString> names;
  configuration.getNames(icu::UnicodeString(), names);
  std::vector<std::string> result;
  for (const auto& name : names) result.push_back(utf8(name));
  return result;
}

// The configuration that the manager holds under `name` right now (made
// empty when absent).
QSKSmartPointer<QSKIConfigurationInterface> registered(
    const QSKSmartPointer<QSKIConfigurationManagerInterface>& manager, const char* name) {
  QSKSmartPointer<QSKIConfigurationInterface> configuration;
  // Because asking for an absent name creates an empty configuration, callers recognise a dropped
  // one by its empty list of names, not by a null pointer.
  EXPECT_TRUE(manager->getConfiguration(ustring(name), configuration).ok());
  return configuration;
}

TEST_F(ConfigFileTest, LoadsUnderTheConfigurationNameAndReleaseDropsIt) {
  const TempDir dir;
  const std::string first = dir.write("first.xml", kValidFile);
  // Its single entry differs from that of the first file, so the names tell which of the two loads
  // a configuration came from.
  const std::string second = dir.write(
      "second.xml", "<configuration><node_classes><b><c>x</c></b></node_classes></configuration>");
  // Obtained apart from the reader, so it can still be asked after the reader has let go of its
  // own.
  const auto manager = narrow<QSKIConfigurationManagerInterface>(realService(kManager));
  ReaderHandle reader = makeReader();

  // Kept whole rather than unpacked, since the reference taken from it below must stay valid
  // through the second load.
  const FileRead firstRead = readConfigFile(reader, first);
  ASSERT_TRUE(firstRead.result.ok());
  const QSKSmartPointer<QSKIConfigurationInterface>& before = firstRead.configuration;
  EXPECT_EQ(namesOf(*registered(manager, kConfigName)), namesOf(*before));

  // A second load without the release step drops the first configuration
  // before it asks for one; holders of the first keep its content.
  const auto [_, after, second_names, result] = readConfigFile(reader, second);
  ASSERT_TRUE(result.ok());
  // The first object is still held here, so its address cannot have been reused and different
  // pointers do mean different objects.
  EXPECT_NE(after.get(), before.get());
  ASSERT_EQ(second_names.length(), 1u);
  EXPECT_EQ(utf8(second_names[0]), "node_classes.b.c");
  QSKSequence<icu::UnicodeString> kept;
  // The first configuration is no longer registered, yet it must still answer with its old entry.
  before->getNames(icu::UnicodeString(), kept);
  ASSERT_EQ(kept.length(), 1u);
  EXPECT_EQ(utf8(kept[0]), "node_classes.a.max_processes");

  Access::release_configuration(object(reader));
  EXPECT_FALSE(Access::holds_config_manager(object(reader)));
  EXPECT_TRUE(Access::config_name(object(reader)).empty());
  // The lookup succeeds even after the drop, but with a new, empty configuration.
  EXPECT_TRUE(namesOf(*registered(manager, kConfigName)).empty())
      << "the release step drops the registered configuration";
}

// Covers the two conditions of the load's destructor: the keep flag and an exception that began
// during the load. After each row the manager, the name and the registration must be either all
// released or all kept.
TEST_F(ConfigFileTest, ALoadEndsWithTheReleaseStepUnlessKeptOrLeftByAnException) {
  const TempDir dir;
  const std::string path = dir.write("NCC.xml", kValidFile);
  const auto manager = narrow<QSKIConfigurationManagerInterface>(realService(kManager));
  static const struct {
    const char* name;
    bool keep;
    bool raise;
    bool released;
  } cases[] = {
      {"the read ends", false, false, true},
      {"the read keeps the registration", true, false, false},
      {"an exception leaves the read", false, true, false},
  };
  for (const auto& c : cases) {
    ReaderHandle reader = makeReader();
    icu::UnicodeString name = ustring(path);
    try {
      // The load lives inside the try block, so its destructor has run by the time the checks
      // below look at the reader.
      Access::ConfigurationLoad load(object(reader), name, kConfigName, kKey);
      ASSERT_TRUE(load.result().ok()) << c.name;
      EXPECT_EQ(namesOf(load.configuration()),
                std::vector<std::string>{"node_classes.a.max_processes"})
          << c.name;
      if (c.keep) load.keep_registered();
      // The count of uncaught exceptions is 0 when the load starts and 1 while its destructor
      // runs, so the release step is skipped.
      if (c.raise) throw std::runtime_error("read failed");
    } catch (const std::runtime_error&) {
      EXPECT_TRUE(c.raise) << c.name;
    }
    EXPECT_EQ(Access::holds_config_manager(object(reader)), !c.released) << c.name;
    EXPECT_EQ(Access::config_name(object(reader)), c.released ? "" : kConfigName) << c.name;
    // A dropped registration shows as an empty configuration, a kept one still has its single
    // entry.
    EXPECT_EQ(namesOf(*registered(manager, kConfigName)).empty(), c.released) << c.name;
    // Clears what the keeping and throwing rows leave behind; after the first row there is no
    // manager left and it changes nothing.
    Access::release_configuration(object(reader));
  }
}

TEST_F(ConfigFileTest, ReleaseWithoutAManagerOnlyEmptiesTheName) {
  ReaderHandle reader = makeReader();
  // The read fails in the search, after the configuration name was stored but before a manager was
  // requested. That is how the reader comes to have a name and no manager.
  EXPECT_EQ(readConfigFile(reader, "missing.xml").result.status(), kFileNotFound);
  EXPECT_EQ(Access::config_name(object(reader)), kConfigName);
  EXPECT_FALSE(Access::holds_config_manager(object(reader)));
  Access::release_configuration(object(reader));
  EXPECT_TRUE(Access::config_name(object(reader)).empty());
}

}  // namespace
}  // namespace QSK::Framework::Remoting
