// The path and file utilities of "QSK.Util.SystemUtils".
#include "qsk/services/system_utils.h"

#include <filesystem>
#include <string>

#include "testing/services_fixture.h"
#include "tests/support/platform_facts.h"

namespace QSK::Services::detail {
namespace {

using QSK::Util::SystemUtils::QSKIFileUtilsInterface;
using QSK::Util::SystemUtils::QSKIPathUtilsInterface;

// Tests path joining, existence checks and interface sharing of the system utilities, reaching
// them through the host as a component would. Expected paths are built from the process's real
// working directory, and the files examined live in the fixture's temporary directory.
class SystemUtilsTest : public ServicesTest {};

TEST_F(SystemUtilsTest, RelativePathsJoinTheWorkingDirectory) {
  auto paths = service<QSKIPathUtilsInterface>("QSK.Util.SystemUtils");
  const std::string cwd = std::filesystem::current_path().string();
  static const struct {
    const char* path;
    bool absolute;
    // Holds what must follow the working directory: with "/w" as that directory, "a/b.xml" is
    // expected as "/w/a/b.xml". The "./x/../y" row shows that dot segments are not resolved.
    const char* relativeTail;  // null: the path comes back unchanged
  } cases[] = {
      {"a/b.xml", false, "/a/b.xml"},
      {"./x/../y", false, "/./x/../y"},
      {"/etc/../tmp/RSM.xml", true, nullptr},
      {"/", true, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paths->isAbsolutePath(u(c.path)), c.absolute) << c.path;
    const std::string expected = c.relativeTail == nullptr ? c.path : cwd + c.relativeTail;
    EXPECT_EQ(utf8(paths->getAbsolutePath(u(c.path))), expected) << c.path;
  }
}

TEST_F(SystemUtilsTest, FileExistenceAndItsFailures) {
  auto files = service<QSKIFileUtilsInterface>("QSK.Util.SystemUtils");
  // Wine cannot make symbolic links; there the loop case is left out.
  const bool withLoop = QSK::Testing::platformFacts().hasSymbolicLinks;
  const std::string loop = dir_.file("loop");
  // The link names itself as its target, so following it never reaches a file and the status query
  // fails instead of reporting a missing file.
  if (withLoop) std::filesystem::create_symlink(loop, loop);
  // Rows are initialised in order, so a.xml is already written as a regular file when "a.xml/x" is
  // looked up beneath it.
  const struct {
    const char* name;
    std::string path;
    bool exists;
    bool ok;
    bool isLoop;
  } cases[] = {
      {"regular file", dir_.write("a.xml", "<c/>"), true, true, false},
      {"directory", dir_.makeDir("d"), true, true, false},
      {"missing", dir_.file("none.xml"), false, true, false},
      {"below a regular file", dir_.file("a.xml/x"), false, true, false},
      {"symbolic link loop", loop, false, false, true},
  };
  for (const auto& c : cases) {
    if (c.isLoop && !withLoop) continue;
    // Starts as the opposite of the expected answer, so a call that leaves exists untouched fails
    // the check.
    bool exists = !c.exists;
    const QSKResult_22_9 result = files->fileExists(u(c.path), exists);
    EXPECT_EQ(exists, c.exists) << c.name;
    EXPECT_EQ(result.ok(), c.ok) << c.name;
  }
  if (!withLoop) return;
  bool exists = true;
  EXPECT_EQ(files->fileExists(u(loop), exists).toString(0, 1),
            "QSKSystemUtilsErrors(1): cannot tell whether \"" + loop +
                "\" exists: Too many levels of symbolic links");
}

TEST_F(SystemUtilsTest, OneObjectAnswersBothInterfaces) {
  auto paths = service<QSKIPathUtilsInterface>("QSK.Util.SystemUtils");
  QSKSmartPointer<QSKIFileUtilsInterface> files;
  // Asks the object behind the path interface for its file interface; equal instance IDs then show
  // that no second object was involved.
  files.assignInterface(paths.get(), true);
  ASSERT_NE(files.get(), nullptr);
  EXPECT_EQ(files->getInstanceID(), paths->getInstanceID());
}

}  // namespace
}  // namespace QSK::Services::detail
