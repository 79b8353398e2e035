/*
 * Pins the table's values and the assembled text literally, so changing an entry in the table
 * means changing the expectations here too. Near misses check that keys are compared whole, and
 * the second test checks how separate entries are joined.
 */
#include "framework/remoting/dfw/generated/component_info.h"

#include <gtest/gtest.h>

namespace QSK::Framework::Remoting::generated {
namespace {

TEST(ComponentInfoTest, AnswersExactlyTheKeysOfTheTable) {
  static const struct {
    const char* name;
    // A view instead of a C string, so that a key can contain a NUL. "Name\0" is passed with
    // length 5 and must not match the 4-character "Name".
    std::string_view key;
    const char* value;
  } cases[] = {
      {"version numbers, not in the key list", "VersionNumbers", "22,9,22,9"},
      {"build date", "BuildDate", "07/16/2019"},
      {"build time", "BuildTime", "11:19:32"},
      {"kernel major", "KernelMajorVersion", "22"},
      {"kernel minor", "KernelMinorVersion", "9"},
      {"platform is fixed", "Platform", "win32"},
      {"name", "Name", "QSK.Framework.Remoting.DfwConfigReader"},
      {"major", "MajorVersion", "22"},
      {"minor", "MinorVersion", "9"},
      {"build number", "BuildNumber", "667313"},
      {"build label", "BuildLabel", "V22-900"},
      {"product name", "ProductName", "QSK Kernel"},
      {"product label", "ProductLabel", "QSK"},
      {"key list", "?",
       "BuildDate,BuildTime,KernelMajorVersion,KernelMinorVersion,Platform,Name,MajorVersion,"
       "MinorVersion,BuildNumber,BuildLabel,ProductName,ProductLabel"},
      {"other case", "name", ""},
      {"suffix", "Name2", ""},
      {"prefix", "Nam", ""},
      {"trailing blank", "Name ", ""},
      {"embedded NUL", std::string_view("Name\0", 5), ""},
      {"empty key", "", ""},
      {"unknown key", "Version", ""},
  };
  for (const auto& c : cases) {
    // The row's name is printed on failure, since the loop would otherwise not tell which key was
    // wrong.
    EXPECT_EQ(component_info(c.key), c.value) << c.name;
  }
}

// Both "22.9" values are joined from a major and a minor entry.
TEST(ComponentInfoTest, InformationTextIsBuiltAtLoad) {
  EXPECT_EQ(component_info_text(),
            "<QSKComponentInfo> TRV Name=QSK.Framework.Remoting.DfwConfigReader, Version=22.9, "
            "Platform=win32, KernelVersion=22.9, BuildDate=07/16/2019, BuildTime=11:19:32, "
            "BuildNumber=667313, <service name=DfwConfigReader/> </QSKComponentInfo>");
}

}  // namespace
}  // namespace QSK::Framework::Remoting::generated
