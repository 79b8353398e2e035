// QSKIService, the generic service handle, and QSKSmartPointer<I>, the typed
// handle that narrows an interface pointer to I.
//
// Each holds at most one reference on the interface it points to and releases
// it when emptied or destroyed. Handles are moved, never copied. A handle is
// used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "qsk/export.h"
#include "qsk/service_interface.h"
#include "qsk/uuid.h"

class QSK_KERNEL_API QSKIService {
 public:
  QSKIService() noexcept = default;
  QSKIService(QSKIService&& other) noexcept
      : interface_(std::exchange(other.interface_, nullptr)) {}
  QSKIService& operator=(QSKIService&& other) noexcept;
  QSKIService(const QSKIService&) = delete;
  QSKIService& operator=(const QSKIService&) = delete;
  // Releases the held interface.
  virtual ~QSKIService();

  // Holds `raw` and adds a reference; null empties the handle. The handle
  // must be empty (the stored pointer is overwritten without a release).
  virtual void assignInterface(QSKIServiceInterface* raw);

  // Attaches `raw` without adding a reference (takes over the caller's).
  static QSKIService adopt(QSKIServiceInterface* raw) {
    QSKIService handle;
    handle.interface_ = raw;
    return handle;
  }

  QSKIServiceInterface* getRaw() const { return interface_; }
  bool isNull() const { return interface_ == nullptr; }
  explicit operator bool() const { return interface_ != nullptr; }
  // Releases the held interface (if any) and empties the handle.
  void release() noexcept;

 protected:
  QSKIServiceInterface* interface_ = nullptr;
};

namespace QSK::detail {
// Raises the QSKSystemException_22 of a failed narrowing to the interface
// named `interfaceName` with the status that getInterface returned.
[[noreturn]] QSK_KERNEL_API void raiseNarrowingFailure(const std::string& interfaceName,
                                                       std::int32_t status);
}  // namespace QSK::detail

// I provides `static constexpr QSKUUID kInterfaceId` and
// `static constexpr const char* kInterfaceName`, and derives from
// QSKIServiceInterface.
template <typename I>
class QSKSmartPointer : public QSKIService {
 public:
  QSKSmartPointer() noexcept = default;
  QSKSmartPointer(QSKSmartPointer&& other) noexcept
      : QSKIService(std::move(other)),
        typed_(std::exchange(other.typed_, nullptr)),
        info_(std::move(other.info_)) {}
  QSKSmartPointer& operator=(QSKSmartPointer&& other) noexcept {
    QSKIService::operator=(std::move(other));
    // NOLINTNEXTLINE(bugprone-use-after-move): only the base part has moved
    typed_ = std::exchange(other.typed_, nullptr);
    info_ = std::move(other.info_);
    return *this;
  }
  // Frees the information block, then releases the interface.
  ~QSKSmartPointer() override { info_.reset(); }

  // Narrows `raw` to I: asks it for I's identifier and holds the answer (adds
  // a reference). Null empties the handle without raising. When the object
  // does not provide I, `raiseOnFailure` raises QSKSystemException_22 (the
  // handle stays empty); otherwise the handle is left empty. REQUIRES: the
  // handle is empty.
  virtual void assignInterface(QSKIServiceInterface* raw, bool raiseOnFailure) {
    if (raw == nullptr) {
      interface_ = nullptr;
      typed_ = nullptr;
      return;
    }
    void* out = nullptr;
    const std::int32_t status = raw->getInterface(interfaceId(), &out);
    if (status != 0) {
      interface_ = nullptr;
      typed_ = nullptr;
      if (raiseOnFailure) QSK::detail::raiseNarrowingFailure(getInterfaceName(), status);
      return;
    }
    typed_ = static_cast<I*>(out);
    interface_ = typed_;
    interface_->addReference();
  }
  // Narrowing in raising mode.
  void assignInterface(QSKIServiceInterface* raw) override { assignInterface(raw, true); }

  // Attaches a view of I without adding a reference (takes over the caller's).
  static QSKSmartPointer adopt(I* view) {
    QSKSmartPointer pointer;
    pointer.typed_ = view;
    pointer.interface_ = view;
    return pointer;
  }
  // Holds a view of I that is known to be one (adds a reference); null gives
  // an empty pointer.
  static QSKSmartPointer wrap(I* view) {
    if (view != nullptr) view->addReference();
    return adopt(view);
  }

  // Empties the handle; the caller takes over its reference.
  I* detach() noexcept {
    interface_ = nullptr;
    return std::exchange(typed_, nullptr);
  }

  I* get() const { return interface_ == nullptr ? nullptr : typed_; }
  I* operator->() const { return get(); }
  // REQUIRES: !isNull().
  I& operator*() const { return *get(); }

  // Gives this pointer an information block naming another interface, whose
  // name and identifier narrowing then uses.
  void setInterfaceInfo(std::string name, const QSKUUID& id) {
    info_ = std::make_unique<InterfaceInfo>(InterfaceInfo{std::move(name), id});
  }
  std::string getInterfaceName() const {
    return info_ ? info_->name : std::string(I::kInterfaceName);
  }

 private:
  struct InterfaceInfo {
    std::string name;
    QSKUUID id;
  };
  const QSKUUID& interfaceId() const { return info_ ? info_->id : I::kInterfaceId; }

  I* typed_ = nullptr;
  std::unique_ptr<InterfaceInfo> info_;
};

// Narrows the interface held by `handle` to I in raising mode.
template <typename I>
QSKSmartPointer<I> narrow(const QSKIService& handle) {
  QSKSmartPointer<I> pointer;
  pointer.assignInterface(handle.getRaw(), true);
  return pointer;
}
