/*
 * Answers information queries by a linear search of one constant table, which also feeds the text
 * assembled once at load. The table needs no dynamic initialisation, so component_info can be
 * called from another unit's initialisers. component_info_text has to wait until `kInfoText` is
 * constructed.
 */
#include "framework/remoting/dfw/generated/component_info.h"

#include <array>

namespace QSK::Framework::Remoting::generated {

namespace {

// Both views refer to string literals, so they stay valid for the life of the loaded image.
struct InfoEntry {
  std::string_view key;
  std::string_view value;
};

// Constant-initialised, so that the text below may be built from it during
// the library's dynamic initialisation.
constexpr std::array<InfoEntry, 14> kInfoTable{{
    {"VersionNumbers", "22,9,22,9"},
    {"BuildDate", "07/16/2019"},
    {"BuildTime", "11:19:32"},
    {"KernelMajorVersion", "22"},
    {"KernelMinorVersion", "9"},
    {"Platform", "win32"},
    {"Name", "QSK.Framework.Remoting.DfwConfigReader"},
    {"MajorVersion", "22"},
    {"MinorVersion", "9"},
    {"BuildNumber", "667313"},
    {"BuildLabel", "V22-900"},
    {"ProductName", "QSK Kernel"},
    {"ProductLabel", "QSK"},
    {"?",
     "BuildDate,BuildTime,KernelMajorVersion,KernelMinorVersion,Platform,Name,MajorVersion,"
     "MinorVersion,BuildNumber,BuildLabel,ProductName,ProductLabel"},
}};

constexpr std::string_view lookup(std::string_view key) {
  for (const InfoEntry& entry : kInfoTable) {
    if (entry.key == key) return entry.value;
  }
  // A miss is an empty view, which appends nothing and converts to an empty string.
  return {};
}

// Joins separate entries, for example "22" and "9" into "Version=22.9". Renaming a key in the
// table without changing it here would leave that field blank instead of failing.
std::string build_info_text() {
  std::string text = "<QSKComponentInfo> TRV Name=";
  text.append(lookup("Name"));
  text.append(", Version=").append(lookup("MajorVersion")).append(".");
  text.append(lookup("MinorVersion"));
  text.append(", Platform=").append(lookup("Platform"));
  text.append(", KernelVersion=").append(lookup("KernelMajorVersion")).append(".");
  text.append(lookup("KernelMinorVersion"));
  text.append(", BuildDate=").append(lookup("BuildDate"));
  text.append(", BuildTime=").append(lookup("BuildTime"));
  text.append(", BuildNumber=").append(lookup("BuildNumber"));
  text.append(", <service name=DfwConfigReader/> </QSKComponentInfo>");
  return text;
}

const std::string kInfoText = build_info_text();

}  // namespace

std::string component_info(std::string_view key) { return std::string(lookup(key)); }

const std::string& component_info_text() { return kInfoText; }

}  // namespace QSK::Framework::Remoting::generated
