// The path and file utilities of "QSK.Util.SystemUtils".
#include "qsk/services/system_utils.h"

#include <filesystem>
#include <string>

#include "testing/services_fixture.h"

namespace QSK::Services::detail {
namespace {

using QSK::Util::SystemUtils::QSKIFileUtilsInterface;
using QSK::Util::SystemUtils::QSKIPathUtilsInterface;

class SystemUtilsTest : public ServicesTest {};

TEST_F(SystemUtilsTest, RelativePathsJoinTheWorkingDirectory) {
  auto paths = service<QSKIPathUtilsInterface>("QSK.Util.SystemUtils");
  const std::string cwd = std::filesystem::current_path().string();
  static const struct {
    const char* path;
    bool absolute;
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
  const std::string loop = dir_.file("loop");
  std::filesystem::create_symlink(loop, loop);
  const struct {
    const char* name;
    std::string path;
    bool exists;
    bool ok;
  } cases[] = {
      {"regular file", dir_.write("a.xml", "<c/>"), true, true},
      {"directory", dir_.makeDir("d"), true, true},
      {"missing", dir_.file("none.xml"), false, true},
      {"below a regular file", dir_.file("a.xml/x"), false, true},
      {"symbolic link loop", loop, false, false},
  };
  for (const auto& c : cases) {
    bool exists = !c.exists;
    const QSKResult_22_9 result = files->fileExists(u(c.path), exists);
    EXPECT_EQ(exists, c.exists) << c.name;
    EXPECT_EQ(result.ok(), c.ok) << c.name;
  }
  bool exists = true;
  EXPECT_EQ(files->fileExists(u(loop), exists).toString(0, 1),
            "QSKSystemUtilsErrors(1): cannot tell whether \"" + loop +
                "\" exists: Too many levels of symbolic links");
}

TEST_F(SystemUtilsTest, OneObjectAnswersBothInterfaces) {
  auto paths = service<QSKIPathUtilsInterface>("QSK.Util.SystemUtils");
  QSKSmartPointer<QSKIFileUtilsInterface> files;
  files.assignInterface(paths.get(), true);
  ASSERT_NE(files.get(), nullptr);
  EXPECT_EQ(files->getInstanceID(), paths->getInstanceID());
}

}  // namespace
}  // namespace QSK::Services::detail
