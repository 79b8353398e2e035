// The path and file utilities: one object answering both interfaces.
#include "qsk/services/system_utils.h"

#include <string>

#include "platform/platform.h"
#include "qsk/message_tables.h"
#include "qsk/string_utility.h"
#include "service_support.h"
#include "standard_service_objects.h"

namespace QSK::Services::detail {
namespace {

using QSK::Util::SystemUtils::QSKIFileUtilsInterface;
using QSK::Util::SystemUtils::QSKIPathUtilsInterface;

enum SystemUtilsError : std::int32_t {
  kCannotTell = 1,  // %1 path, %2 reason
};

// The table is registered on the first call only; the static keeps its id for later failures.
std::uint32_t systemUtilsTable() {
  static const std::uint32_t id = QSK::Messages::registerMessageTable_22_9(
      "QSKSystemUtilsErrors", {{kCannotTell, "cannot tell whether \"%1\" exists: %2"}});
  return id;
}

const QSK::StringUtility::BaseStringUtility& strings() {
  return QSK::StringUtility::baseStringUtilityInstance_22_9();
}

// Keeps no state of its own: each call converts the path to a byte string and asks the platform
// layer. The base's getInterface hands out either interface's view of the same object.
class SystemUtils final : public ServiceObject<QSKIPathUtilsInterface, QSKIFileUtilsInterface> {
 public:
  SystemUtils() : ServiceObject("QSK.Util.SystemUtils:SystemUtils") {}

  // When the platform returns the text unchanged, the caller's own string is handed back without a
  // second conversion.
  icu::UnicodeString getAbsolutePath(const icu::UnicodeString& path) override {
    const std::string text = strings().stringFromUString(path, true);
    // Without a known working directory the relative path is still the best
    // name of the file: the system resolves it against the real one.
    const std::string absolute = QSK::Platform::absolutePath(text);
    return absolute == text ? path : strings().ustringFromString(absolute);
  }

  bool isAbsolutePath(const icu::UnicodeString& path) override {
    return QSK::Platform::isAbsolutePath(strings().stringFromUString(path, true));
  }

  // A missing file is a successful answer with `exists` false. A failed query also sets `exists`
  // to false but returns status 1 with the path and the platform's reason, so callers must check
  // the result before relying on the flag.
  QSKResult_22_9 fileExists(const icu::UnicodeString& path, bool& exists) override {
    const std::string text = strings().stringFromUString(path, true);
    const QSK::Platform::FileStatus status = QSK::Platform::fileStatus(text);
    exists = status.kind != QSK::Platform::FileKind::kMissing &&
             status.kind != QSK::Platform::FileKind::kError;
    if (status.kind == QSK::Platform::FileKind::kError) {
      return failure(systemUtilsTable(), kCannotTell, {text, status.error});
    }
    return QSKResult_22_9();
  }

 private:
  // Private, so that the object cannot be deleted directly or placed on the stack; it ends through
  // its reference count.
  ~SystemUtils() override = default;
};

}  // namespace

QSKIService newSystemUtils() {
  // adopt takes over the reference the object is created with.
  return QSKIService::adopt(static_cast<QSKIServiceAccess*>(new SystemUtils));
}

}  // namespace QSK::Services::detail
