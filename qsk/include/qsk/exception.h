// Framework exceptions. A user exception raised in one component is recreated
// in another from its qualified type name through the creator registry.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "qsk/export.h"
#include "qsk/result.h"
#include "qsk/type_code.h"

class QSK_KERNEL_API QSKException_22 : public std::exception {
 public:
  using Creator = QSKException_22* (*)();

  QSKException_22() = default;
  // `heapOwned`: the object lives on the heap and belongs to whoever raises
  // it; throwit then destroys it and throws a copy.
  QSKException_22(std::int32_t code, std::string message, bool heapOwned);
  // Copies code, message and the thrown mark; a copy is never heap-owned.
  QSKException_22(const QSKException_22& other);
  QSKException_22& operator=(const QSKException_22&) = delete;
  ~QSKException_22() override;

  const char* what() const noexcept override;
  // The type code of the exception's type.
  virtual QSKTypeCode_22_9 getTypeCode() const;
  // Applies the error policy `policy` and throws the exception (see the
  // overriding types for what is thrown). Never returns.
  [[noreturn]] virtual void throwit(const std::string& policy);
  // Writes the exception to standard error.
  virtual void log() const;
  // A new heap-allocated copy; the caller owns it.
  virtual QSKException_22* clone() const;
  // Takes over code and message of `other`.
  virtual void copyData(const QSKException_22& other);

  std::int32_t code() const { return code_; }
  const std::string& message() const { return message_; }
  bool heapOwned() const { return heapOwned_; }
  bool isThrown() const { return thrown_; }
  // Marks the exception as raised.
  void setThrow() { thrown_ = true; }

  // Applies the named error policy before a raise: the policy "log" (set with
  // setErrorPolicy) writes the exception to standard error; every other
  // policy only raises. Returns success.
  QSKResult_22_9 applyErrorPolicy(const std::string& policy);
  // Sets what applyErrorPolicy does for `policy`: true logs before raising.
  static void setErrorPolicy(const std::string& policy, bool logBeforeRaise);

  // The creator registry, keyed by qualified type name. Thread-safe.
  static void registerCreator(const std::string& typeName, Creator creator);
  // Withdraws `creator` for `typeName`; a different creator stays registered.
  static void unregisterCreator(const std::string& typeName, Creator creator);
  // The registered creator, or null.
  static Creator findCreator(const std::string& typeName);

 private:
  std::int32_t code_ = 0;
  std::string message_;
  bool heapOwned_ = false;
  bool thrown_ = false;
};

class QSK_KERNEL_API QSKUserException_22 : public QSKException_22 {
 public:
  explicit QSKUserException_22(bool heapOwned) : QSKException_22(0, std::string(), heapOwned) {}
  QSKUserException_22(const QSKUserException_22&) = default;
};

class QSK_KERNEL_API QSKSystemException_22 : public QSKException_22 {
 public:
  QSKSystemException_22(std::int32_t code, std::string message, bool heapOwned)
      : QSKException_22(code, std::move(message), heapOwned) {}
  QSKSystemException_22(const QSKSystemException_22&) = default;

  QSKTypeCode_22_9 getTypeCode() const override;
  // Throws a QSKSystemException_22 (destroying a heap-owned original).
  [[noreturn]] void throwit(const std::string& policy) override;
  QSKException_22* clone() const override;
};
