// Message dispatcher and message tables, service
// "QSK.Framework.MessageDispatcher". One object answers both interfaces.
#pragma once

#include <unicode/unistr.h>

#include <cstdint>

#include "qsk/result.h"
#include "qsk/service_interface.h"

namespace QSK::Framework {

inline constexpr const char* kMessageDispatcherService = "QSK.Framework.MessageDispatcher";

class QSKIMessageDispatcherInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x98, 0x34, 0x26, 0x12, 0xBA, 0xFB, 0x17, 0x4C, 0xCF, 0x66,
                                         0xE2, 0x16, 0xDE, 0xC5, 0x9E, 0x8B}};
  static constexpr const char* kInterfaceName = "QSK.Framework.QSKIMessageDispatcher";

  // The text of `result` (its message table's text with its parameters;
  // its code and parameters when the table has no text for it).
  // Thread-safe.
  virtual std::string formatResult(const QSKResult_22_9& result) = 0;

 protected:
  ~QSKIMessageDispatcherInterface() = default;
};

class QSKIMsgTableManagerInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x49, 0x36, 0xA6, 0x20, 0x89, 0x6C, 0x4A, 0xC6, 0x27, 0x4F,
                                         0x40, 0xAF, 0x1E, 0x24, 0x6A, 0x99}};
  static constexpr const char* kInterfaceName = "QSK.Framework.QSKIMsgTableManager";

  // Loads the message table `name` from the first of the message directories
  // (StandardServiceOptions::messageDirectories, in order) that holds
  // "<name>.msg", registers it with the kernel (replacing the texts of a
  // table of that name) and stores its identifier in `tableId`. The file
  // format is described at the top of data/messages/DfwConfigReaderErrors.msg.
  // A name holding "/" or "\", a table found nowhere, a file that cannot be
  // read and a malformed file (the result names the file and the line) give
  // a failed result from the message table "QSKMessageErrors" and leave
  // `tableId` unchanged. Thread-safe.
  virtual QSKResult_22_9 loadMessageTable(const icu::UnicodeString& name,
                                          std::uint32_t& tableId) = 0;

 protected:
  ~QSKIMsgTableManagerInterface() = default;
};

}  // namespace QSK::Framework
