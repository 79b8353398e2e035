// The kernel's registry of message tables: texts for result codes, keyed by a
// table identifier, through which QSKResult_22_9::toString renders results.
// Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "qsk/export.h"

namespace QSK::Messages {

inline constexpr std::uint32_t kNoTable = 0xFFFFFFFFu;

// Registers (or replaces the texts of) the table `name` and returns its
// identifier; the same name always gets the same identifier. A text may
// refer to the parameters of a result as %1 to %4.
QSK_KERNEL_API std::uint32_t registerMessageTable_22_9(const std::string& name,
                                                       std::map<std::int32_t, std::string> texts);
// The identifier of a registered table, or nothing.
QSK_KERNEL_API std::optional<std::uint32_t> findMessageTable_22_9(const std::string& name);
// The name of table `tableId`, or nothing when there is no such table.
QSK_KERNEL_API std::optional<std::string> messageTableName_22_9(std::uint32_t tableId);
// The text of `code` in table `tableId` with its parameters filled in, or
// nothing when the table or the code is unknown. A %n without parameter n
// renders as the empty text.
QSK_KERNEL_API std::optional<std::string> formatMessage_22_9(
    std::uint32_t tableId, std::int32_t code, const std::vector<std::string>& params);

}  // namespace QSK::Messages
