// The user exception types of the framework interfaces the component uses,
// so that the framework can recreate them inside the component from their
// qualified names. Their creators are registered while the component is
// loaded. The component itself never raises or catches them.
#pragma once

#include <unicode/unistr.h>

#include <string>

#include "qsk/exception.h"
#include "qsk/type_code.h"

namespace QSK::Framework::Remoting::detail {

// The shared body of the user exception types: `Derived` names its qualified
// type name as `kTypeName`; `detail` is defined by the service that raises
// the exception.
template <typename Derived, typename Detail>
class UserException : public QSKUserException_22 {
 public:
  // `heapOwned` as for QSKException_22; the registry's creator passes true.
  explicit UserException(bool heapOwned = false) : QSKUserException_22(heapOwned) {}
  // Copies the framework part (a copy is never heap-owned) and `detail`.
  UserException(const UserException&) = default;

  // The type code of the qualified name.
  QSKTypeCode_22_9 getTypeCode() const override {
    return getCachedTypeCode_22_9(Derived::kTypeName, false);
  }

  // Applies `policy` and throws a Derived with this object's data. A
  // heap-owned object is destroyed on the way and must not be used again;
  // any other is left in place, marked as thrown.
  [[noreturn]] void throwit(const std::string& policy) override {
    applyErrorPolicy(policy);
    Derived& self = static_cast<Derived&>(*this);
    if (!heapOwned()) {
      setThrow();
      throw self;
    }
    Derived local(self);
    delete this;
    local.setThrow();
    throw local;
  }

  // A new heap-allocated Derived with this object's data; the caller owns it.
  QSKException_22* clone() const override {
    auto* copy = new Derived(static_cast<const Derived&>(*this));
    copy->copyData(*this);
    return copy;
  }

  // Takes over the framework data of `other` and, when it is a Derived, its
  // `detail`.
  void copyData(const QSKException_22& other) override {
    if (&other == this) return;
    QSKUserException_22::copyData(other);
    if (const auto* same = dynamic_cast<const Derived*>(&other)) detail = same->detail;
  }

  // The registry's creator: a new heap-owned Derived with an empty `detail`.
  static QSKException_22* create() { return new Derived(true); }

  Detail detail{};
};

}  // namespace QSK::Framework::Remoting::detail

namespace QSK::Util::SystemUtils {

struct FileNoAccessException
    : QSK::Framework::Remoting::detail::UserException<FileNoAccessException, icu::UnicodeString> {
  static constexpr const char* kTypeName = "QSK.Util.SystemUtils.FileNoAccessException";
  using UserException::UserException;
};

struct IncompatiblePathsException
    : QSK::Framework::Remoting::detail::UserException<IncompatiblePathsException,
                                                      icu::UnicodeString> {
  static constexpr const char* kTypeName = "QSK.Util.SystemUtils.IncompatiblePathsException";
  using UserException::UserException;
};

}  // namespace QSK::Util::SystemUtils

namespace QSK::Framework::Reflection {

struct TypeCodeException
    : QSK::Framework::Remoting::detail::UserException<TypeCodeException, std::string> {
  static constexpr const char* kTypeName = "QSK.Framework.Reflection.TypeCodeException";
  using UserException::UserException;
};

}  // namespace QSK::Framework::Reflection
