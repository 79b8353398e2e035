// The message dispatcher and message-table manager: renders results and
// loads message tables from "<name>.msg" files into the kernel's registry.
#include <charconv>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "qsk/message_tables.h"
#include "qsk/services/messages.h"
#include "qsk/string_utility.h"
#include "service_support.h"
#include "standard_service_objects.h"

namespace QSK::Services::detail {
namespace {

using QSK::Framework::QSKIMessageDispatcherInterface;
using QSK::Framework::QSKIMsgTableManagerInterface;

// Message tables are small; anything bigger is no message table.
constexpr std::uint64_t kMaxTableBytes = 16u << 20;

// The numbers in the texts follow the order of the list given to failure(): for kMalformed,
// loadFile passes path, line and problem.
enum MessageError : std::int32_t {
  kBadName = 1,     // %1 name
  kNotFound = 2,    // %1 name, %2 directories searched
  kUnreadable = 3,  // %1 path, %2 reason
  kMalformed = 4,   // %1 path, %2 line, %3 problem
};

// The local static registers the table on the first call and keeps its identifier; C++ runs that
// initialization once even when threads call this together.
std::uint32_t messageTable() {
  static const std::uint32_t id = QSK::Messages::registerMessageTable_22_9(
      "QSKMessageErrors", {{kBadName, "\"%1\" is not a message table name"},
                           {kNotFound, "message table \"%1\" not found in: %2"},
                           {kUnreadable, "message table %1: %2"},
                           {kMalformed, "message table %1:%2: %3"}});
  return id;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// `line` is set for each line that reaches the code check, good ones included, so both fields mean
// something only after parseTable returned false.
struct TableError {
  std::size_t line = 0;
  std::string problem;
};

// Reads the lines "<code> <text>" of a message table file (see
// data/messages/DfwConfigReaderErrors.msg for the format). False and the
// first bad line in `error` on a malformed file.
bool parseTable(std::string_view content, std::map<std::int32_t, std::string>& texts,
                TableError& error) {
  std::size_t lineNumber = 0;
  while (!content.empty()) {
    ++lineNumber;
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    // The last line may lack its line end. Then everything left is removed, since npos + 1 wraps
    // to 0 and the loop would never end.
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A comment needs its # in the first column. Behind a blank it is taken for an entry and
    // refused, as from_chars skips no blanks; an indented code fails the same way.
    if (line.empty() || line.front() == '#') continue;
    std::size_t first = 0;
    while (first < line.size() && isBlank(line[first])) ++first;
    if (first == line.size()) continue;

    error.line = lineNumber;
    std::int32_t code = 0;
    const auto [next, status] = std::from_chars(line.data(), line.data() + line.size(), code);
    const std::size_t digits = static_cast<std::size_t>(next - line.data());
    // Tested before the general check, so that "2147483648 x", one above the 32-bit maximum, gets
    // its own message.
    if (status == std::errc::result_out_of_range) {
      error.problem = "the code is out of range";
      return false;
    }
    // from_chars accepts a minus sign, hence the explicit test. The length is compared before
    // line[digits] is read, because in "12" the digits reach the end of the line. "12abc" fails on
    // the character behind the digits.
    if (status != std::errc() || line.front() == '-' || digits == line.size() ||
        !isBlank(line[digits])) {
      error.problem = "expected \"<code> <text>\"";
      return false;
    }
    // Blanks between code and text are dropped, those at the end of the text are kept.
    std::size_t text = digits;
    while (text < line.size() && isBlank(line[text])) ++text;
    if (text == line.size()) {
      error.problem = "code " + std::to_string(code) + " has no text";
      return false;
    }
    // Codes are compared as numbers, so "07 b" after "7 a" is a duplicate.
    if (!texts.emplace(code, std::string(line.substr(text))).second) {
      error.problem = "code " + std::to_string(code) + " is given twice";
      return false;
    }
  }
  // A file without entries is well formed and gives an empty table.
  return true;
}

class MessageDispatcher final
    : public ServiceObject<QSKIMessageDispatcherInterface, QSKIMsgTableManagerInterface> {
 public:
  explicit MessageDispatcher(std::vector<std::string> directories)
      : ServiceObject("QSK.Framework.MessageDispatcher:MessageDispatcher"),
        directories_(std::move(directories)) {}

  std::string formatResult(const QSKResult_22_9& result) override { return result.toString(0, 0); }

  // The order of the directories is their precedence: the first one where the file is not missing
  // decides. If that file is unreadable or malformed, the load fails and later directories are not
  // tried.
  QSKResult_22_9 loadMessageTable(const icu::UnicodeString& name, std::uint32_t& tableId) override {
    // The length 3 given to the string_view makes the NUL one of the refused characters; without
    // it the view would end before the NUL.
    const std::string table = QSK::StringUtility::utf8(name);
    // A name is never a path: it must not reach outside the directories.
    if (table.empty() || table.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos ||
        table == "." || table == "..") {
      return failure(messageTable(), kBadName, {excerpt(table)});
    }
    std::string searched;
    for (const std::string& directory : directories_) {
      // An empty directory name is passed over and not reported as searched.
      if (directory.empty()) continue;
      const std::string path = QSK::Platform::joinPath(directory, table + ".msg");
      if (QSK::Platform::fileStatus(path).kind == QSK::Platform::FileKind::kMissing) {
        if (!searched.empty()) searched += ", ";
        searched += directory;
        continue;
      }
      return loadFile(table, path, tableId);
    }
    // `searched` is empty when there are no directories or all their names are empty; the
    // placeholder then keeps the message readable.
    return failure(messageTable(), kNotFound,
                   {table, searched.empty() ? "(no message directory)" : searched});
  }

 private:
  ~MessageDispatcher() override = default;

  // Loads the table file found at `path`; `tableId` is set only on success.
  static QSKResult_22_9 loadFile(const std::string& table, const std::string& path,
                                 std::uint32_t& tableId) {
    std::string content;
    std::string reason;
    if (!QSK::Platform::readRegularFile(path, kMaxTableBytes, content, reason)) {
      return failure(messageTable(), kUnreadable, {path, reason});
    }
    std::map<std::int32_t, std::string> texts;
    TableError error;
    // The whole file is parsed before anything is registered, so a malformed line never leaves
    // half a table in the registry.
    if (!parseTable(content, texts, error)) {
      return failure(messageTable(), kMalformed, {path, std::to_string(error.line), error.problem});
    }
    tableId = QSK::Messages::registerMessageTable_22_9(table, std::move(texts));
    return QSKResult_22_9();
  }

  // Const after construction, so concurrent loads read it without a lock.
  const std::vector<std::string> directories_;
};

}  // namespace

QSKIService newMessageDispatcher(std::vector<std::string> messageDirectories) {
  return QSKIService::adopt(
      static_cast<QSKIServiceAccess*>(new MessageDispatcher(std::move(messageDirectories))));
}

}  // namespace QSK::Services::detail
