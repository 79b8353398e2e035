/*
 * Implements a result as a status plus a reference-counted block holding table, code and
 * parameters. Copies share the block until addParam() writes to it, and success carries no block
 * at all. toString() looks the text up in the message tables only when it is called.
 */
#include "qsk/result.h"

#include <array>
#include <atomic>
#include <optional>
#include <vector>

#include "qsk/message_tables.h"

struct QSKResult_22_9::Data {
  std::atomic<std::int32_t> refs{1};
  std::uint32_t tableId;
  std::int32_t code;
  int paramCount = 0;
  std::array<std::string, kMaxParams> params;

  Data(std::uint32_t table, std::int32_t messageCode) : tableId(table), code(messageCode) {}
  // A private copy for a writer; starts with one reference.
  Data(const Data& other)
      : tableId(other.tableId),
        code(other.code),
        paramCount(other.paramCount),
        params(other.params) {}
};

QSKResult_22_9::QSKResult_22_9(std::int32_t status, std::uint32_t tableId, std::int32_t code)
    : status_(status), data_(status == 0 ? nullptr : new Data(tableId, code)) {}

QSKResult_22_9::QSKResult_22_9(const QSKResult_22_9& other) noexcept
    : status_(other.status_), data_(other.data_) {
  addDataReference();
}

QSKResult_22_9::QSKResult_22_9(QSKResult_22_9&& other) noexcept
    : status_(std::exchange(other.status_, 0)), data_(std::exchange(other.data_, nullptr)) {}

// Taking `other` by value makes the copy or move first. After the swap it carries the old block
// away and releases it, so self-assignment works too.
QSKResult_22_9& QSKResult_22_9::operator=(QSKResult_22_9 other) noexcept {
  swap(other);
  return *this;
}

QSKResult_22_9::~QSKResult_22_9() { releaseDataReference(); }

std::uint32_t QSKResult_22_9::tableId() const {
  return data_ == nullptr ? QSK::Messages::kNoTable : data_->tableId;
}

std::int32_t QSKResult_22_9::code() const { return data_ == nullptr ? 0 : data_->code; }

// Does nothing on a success or once kMaxParams parameters are stored.
void QSKResult_22_9::addParam(const std::string& text) {
  if (data_ == nullptr || data_->paramCount == kMaxParams) return;
  if (data_->refs.load(std::memory_order_acquire) > 1) {
    // Copy before releasing: another holder may let go meanwhile, and our release would then
    // delete the block being read.
    Data* own = new Data(*data_);
    releaseDataReference();
    data_ = own;
  }
  data_->params[data_->paramCount++] = text;
}

int QSKResult_22_9::paramCount() const { return data_ == nullptr ? 0 : data_->paramCount; }

// REQUIRES: a result with data, and 0 <= index < paramCount().
const std::string& QSKResult_22_9::param(int index) const { return data_->params[index]; }

std::string QSKResult_22_9::toString(std::int32_t /*language*/, std::int32_t withCode) const {
  if (status_ == 0) return "success";
  const std::int32_t messageCode = code();
  const std::uint32_t table = tableId();
  std::vector<std::string> params;
  if (data_ != nullptr) params.assign(data_->params.begin(), data_->params.begin() + paramCount());

  // Stays empty unless withCode is exactly 1 and the table is known; the prefix depends on it.
  const std::optional<std::string> tableName =
      withCode == 1 ? QSK::Messages::messageTableName_22_9(table) : std::nullopt;
  const std::string prefix =
      tableName ? *tableName + "(" + std::to_string(messageCode) + ")" : std::string();
  if (auto text = QSK::Messages::formatMessage_22_9(table, messageCode, params)) {
    return tableName ? prefix + ": " + *text : std::move(*text);
  }
  // Without a text, code 99 with parameters a and b still gives "error 99 [a, b]".
  std::string out = tableName ? prefix : "error " + std::to_string(messageCode);
  if (!params.empty()) {
    out += " [";
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (i > 0) out += ", ";
      out += params[i];
    }
    out += "]";
  }
  return out;
}

void QSKResult_22_9::addDataReference() const noexcept {
  if (data_ != nullptr) data_->refs.fetch_add(1, std::memory_order_relaxed);
}

void QSKResult_22_9::releaseDataReference() noexcept {
  // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
  if (data_ != nullptr && data_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete data_;
    data_ = nullptr;
  }
}
