// Path and file utilities, service "QSK.Util.SystemUtils". Thread-safe.
#pragma once

#include <unicode/unistr.h>

#include "qsk/result.h"
#include "qsk/service_interface.h"

namespace QSK::Util::SystemUtils {

inline constexpr const char* kSystemUtilsService = "QSK.Util.SystemUtils";

class QSKIPathUtilsInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x00, 0x3A, 0xC2, 0x9F, 0x69, 0xD5, 0x8E, 0xF9, 0x17, 0x34,
                                         0xAD, 0x71, 0x48, 0x47, 0x76, 0xA7}};
  static constexpr const char* kInterfaceName = "QSK.Util.SystemUtils.QSKIPathUtils";

  // `path` made absolute against the process's working directory, joined
  // with "/" (unchanged when absolute already, or when the working directory
  // cannot be determined); "." and ".." components are kept. Windows' own
  // forms as QSK::Platform::absolutePath makes them: "\" after a "\\?\"
  // directory, the system's full path of "C:dir".
  virtual icu::UnicodeString getAbsolutePath(const icu::UnicodeString& path) = 0;
  // Whether `path` is taken as it stands rather than against the working
  // directory (QSK::Platform::isAbsolutePath).
  virtual bool isAbsolutePath(const icu::UnicodeString& path) = 0;

 protected:
  ~QSKIPathUtilsInterface() = default;
};

class QSKIFileUtilsInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x84, 0x36, 0x58, 0xA4, 0x52, 0x92, 0x6A, 0x6C, 0xEC, 0x65,
                                         0x02, 0x98, 0xF3, 0xA8, 0xF0, 0x9D}};
  static constexpr const char* kInterfaceName = "QSK.Util.SystemUtils.QSKIFileUtils";

  // Whether something exists at `path` (a file of any kind, a directory
  // included; symbolic links followed). A failed result naming the path and
  // the reason when the question cannot be answered (for example, a
  // directory on the way that may not be searched, or a loop of symbolic
  // links); `exists` is then false. Message table "QSKSystemUtilsErrors".
  virtual QSKResult_22_9 fileExists(const icu::UnicodeString& path, bool& exists) = 0;

 protected:
  ~QSKIFileUtilsInterface() = default;
};

}  // namespace QSK::Util::SystemUtils
