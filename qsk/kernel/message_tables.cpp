#include "qsk/message_tables.h"

#include <mutex>
#include <shared_mutex>
#include <utility>

namespace QSK::Messages {
namespace {

struct Table {
  std::string name;
  std::map<std::int32_t, std::string> texts;
};

// Tables are never removed, so a table's identifier is its index.
struct Registry {
  std::shared_mutex mutex;
  std::vector<Table> tables;

  // REQUIRES: `mutex` held.
  std::optional<std::uint32_t> find(const std::string& name) const {
    for (std::size_t i = 0; i < tables.size(); ++i) {
      if (tables[i].name == name) return static_cast<std::uint32_t>(i);
    }
    return std::nullopt;
  }
};

// Leaked on purpose: results are rendered until the very end of the process,
// also from the destructors of other libraries' statics.
Registry& registry() {
  static Registry* instance = new Registry;
  return *instance;
}

// Fills in %1 to %4; "%%" is a literal percent sign and any other "%" stays
// as it is.
std::string expand(const std::string& text, const std::vector<std::string>& params) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '%' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    const char next = text[i + 1];
    if (next == '%') {
      out += '%';
      ++i;
    } else if (next >= '1' && next <= '4') {
      const std::size_t index = static_cast<std::size_t>(next - '1');
      if (index < params.size()) out += params[index];
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::uint32_t registerMessageTable_22_9(const std::string& name,
                                        std::map<std::int32_t, std::string> texts) {
  Registry& r = registry();
  std::unique_lock lock(r.mutex);
  if (const auto id = r.find(name)) {
    r.tables[*id].texts = std::move(texts);
    return *id;
  }
  r.tables.push_back(Table{name, std::move(texts)});
  return static_cast<std::uint32_t>(r.tables.size() - 1);
}

std::optional<std::uint32_t> findMessageTable_22_9(const std::string& name) {
  Registry& r = registry();
  std::shared_lock lock(r.mutex);
  return r.find(name);
}

std::optional<std::string> messageTableName_22_9(std::uint32_t tableId) {
  Registry& r = registry();
  std::shared_lock lock(r.mutex);
  if (tableId >= r.tables.size()) return std::nullopt;
  return r.tables[tableId].name;
}

std::optional<std::string> formatMessage_22_9(std::uint32_t tableId, std::int32_t code,
                                              const std::vector<std::string>& params) {
  Registry& r = registry();
  std::shared_lock lock(r.mutex);
  if (tableId >= r.tables.size()) return std::nullopt;
  const auto& texts = r.tables[tableId].texts;
  const auto found = texts.find(code);
  if (found == texts.end()) return std::nullopt;
  return expand(found->second, params);
}

}  // namespace QSK::Messages
