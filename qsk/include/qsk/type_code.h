// Type codes: the framework's run-time descriptions of types, interned for the
// life of the process and found by identifier or by qualified name.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "qsk/export.h"
#include "qsk/uuid.h"

struct QSKTypeCodeData;

// A handle that holds one reference on a type code (or none when null).
class QSK_KERNEL_API QSKTypeCode_22_9 {
 public:
  QSKTypeCode_22_9() noexcept = default;
  // Wraps `data` and adds a reference.
  explicit QSKTypeCode_22_9(QSKTypeCodeData* data) noexcept;
  QSKTypeCode_22_9(const QSKTypeCode_22_9& other) noexcept;  // adds a reference
  QSKTypeCode_22_9(QSKTypeCode_22_9&& other) noexcept;
  QSKTypeCode_22_9& operator=(QSKTypeCode_22_9 other) noexcept;
  ~QSKTypeCode_22_9();  // releases the reference

  bool isNull() const { return data_ == nullptr; }
  // The qualified type name ("QSK.Framework.Remoting.RSMService"). REQUIRES: !isNull().
  const std::string& name() const;
  // The identifier; all zero for a type known only by name. REQUIRES: !isNull().
  const QSKUUID& id() const;
  // The number of references held on the type code, for tests.
  std::int32_t referenceCount() const;

  friend bool operator==(const QSKTypeCode_22_9& a, const QSKTypeCode_22_9& b) {
    return a.data_ == b.data_;
  }

 private:
  QSKTypeCodeData* data_ = nullptr;
};

// A process-wide cache slot; null until filled.
using QSKTypeCodeCacheSlot = std::atomic<QSKTypeCodeData*>;

// Fills `slot` with the type code of the identifier (given as its two 64-bit
// halves, QSKUUID::high and low) unless it is filled already. Concurrent
// callers all leave the same type code in the slot. A type code in a slot is
// kept for the life of the process.
QSK_KERNEL_API void getCachedTypeCodeInit_22_9(std::uint64_t high, std::uint64_t low,
                                               QSKTypeCodeCacheSlot* slot);
// The type code of the qualified name `name`; `byIdOnly` false also accepts a
// name that no registered type carries (a type code known only by name).
QSK_KERNEL_API QSKTypeCode_22_9 getCachedTypeCode_22_9(std::string_view name, bool byIdOnly);
// The type code of QSKIService.
QSK_KERNEL_API QSKTypeCode_22_9 getTC_QSK_QSKIService_22_9();
// Registers the type `name` under `id` (the same pair again is a no-op).
QSK_KERNEL_API void registerTypeCode_22_9(const QSKUUID& id, std::string_view name);
