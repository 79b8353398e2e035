// QSKResult_22_9: the framework's status object. A status (0 is success) and a
// reference-counted data block with the message-table identifier, the code and
// up to four text parameters. A plain success carries no data block.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "qsk/export.h"

class QSK_KERNEL_API QSKResult_22_9 {
 public:
  static constexpr int kMaxParams = 4;

  // Success, no data.
  QSKResult_22_9() noexcept = default;
  // A result of `status` whose text comes from message `code` of the message
  // table `tableId`. Status 0 yields a plain success.
  QSKResult_22_9(std::int32_t status, std::uint32_t tableId, std::int32_t code);

  // Copies share the data block (adds a reference); moves take it over.
  QSKResult_22_9(const QSKResult_22_9& other) noexcept;
  QSKResult_22_9(QSKResult_22_9&& other) noexcept;
  QSKResult_22_9& operator=(QSKResult_22_9 other) noexcept;
  // Releases this holder's reference on the data block.
  ~QSKResult_22_9();

  void swap(QSKResult_22_9& other) noexcept {
    std::swap(status_, other.status_);
    std::swap(data_, other.data_);
  }

  std::int32_t status() const { return status_; }
  bool ok() const { return status_ == 0; }
  // 0xFFFFFFFF and 0 respectively for a plain success.
  std::uint32_t tableId() const;
  std::int32_t code() const;

  // Appends a text parameter; parameters past the fourth are dropped. A
  // result whose data block is shared detaches first, so other holders keep
  // their parameters. REQUIRES: !ok().
  void addParam(const std::string& text);
  int paramCount() const;
  // REQUIRES: 0 <= index < paramCount().
  const std::string& param(int index) const;

  // The text form. `language` 0 is the only language; `withCode` 1 puts the
  // table name and code in front of the message ("DfwConfigReaderErrors(102):
  // ..."). A code without a message text renders as its code and parameters.
  std::string toString(std::int32_t language, std::int32_t withCode) const;

  // Reference counting of the shared data block, for holders that keep the
  // block without a QSKResult_22_9 object of their own. addDataReference adds
  // a reference; releaseDataReference drops one, and when that was the last,
  // frees the block and leaves this result without data (tableId() and code()
  // then answer as for a plain success; the status stays). Each
  // releaseDataReference balances an addDataReference, or, called once
  // without one, gives up this result's own reference: REQUIRES then that no
  // copy shares the block. Both do nothing without data.
  void addDataReference() const noexcept;
  void releaseDataReference() noexcept;

 private:
  struct Data;
  std::int32_t status_ = 0;
  Data* data_ = nullptr;
};
