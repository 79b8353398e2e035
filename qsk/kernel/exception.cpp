/*
 * Implements copying, raising, logging and cloning of the exception classes, together with two
 * process-wide registries that each have their own mutex. One maps a type name to the creators
 * registered for it, the other maps a policy name to whether the text is logged before the raise.
 * throwit first applies the policy and then throws a copy of the exception, destroying the
 * original if that was heap-owned.
 */
#include "qsk/exception.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// A type name may be registered by several copies of a component in one
// process; each keeps its own creator, and the newest one answers.
struct CreatorRegistry {
  std::mutex mutex;
  // No list in the map stays empty: unregisterCreator drops a name with its last creator, and
  // findCreator relies on that when it calls back().
  std::unordered_map<std::string, std::vector<QSKException_22::Creator>> creators;
};

CreatorRegistry& creatorRegistry() {
  // Never deleted, so creators can still be withdrawn while static objects are being destroyed.
  static CreatorRegistry* instance = new CreatorRegistry;
  return *instance;
}

struct PolicyRegistry {
  std::mutex mutex;
  std::map<std::string, bool, std::less<>> logBeforeRaise;
};

PolicyRegistry& policyRegistry() {
  static PolicyRegistry* instance = new PolicyRegistry;
  return *instance;
}

// The common raise of throwit: the thrown object is always a copy, so that a
// heap-owned original can be destroyed first.
template <typename T>
[[noreturn]] void throwCopy(T* self) {
  // Marks the original before copying, because the copy constructor carries the thrown mark over.
  // The type thrown is T, the class whose throwit ran, even if the object is of a class derived
  // from it.
  if (!self->heapOwned()) {
    self->setThrow();
    throw T(*self);
  }
  // The copy must be complete before the delete, after which neither `self` nor the caller's
  // pointer may be used.
  T copy(*self);
  delete self;
  copy.setThrow();
  throw copy;
}

}  // namespace

QSKException_22::QSKException_22(std::int32_t code, std::string message, bool heapOwned)
    : code_(code), message_(std::move(message)), heapOwned_(heapOwned) {}

// A copy is never heap-owned, whatever the original was, since it has its own storage and
// lifetime.
QSKException_22::QSKException_22(const QSKException_22& other)
    : std::exception(other),
      code_(other.code_),
      message_(other.message_),
      heapOwned_(false),
      thrown_(other.thrown_) {}

QSKException_22::~QSKException_22() = default;

const char* QSKException_22::what() const noexcept { return message_.c_str(); }

QSKTypeCode_22_9 QSKException_22::getTypeCode() const {
  return getCachedTypeCode_22_9("QSK.QSKException", false);
}

void QSKException_22::throwit(const std::string& policy) {
  applyErrorPolicy(policy);
  throwCopy(this);
}

void QSKException_22::log() const {
  std::fprintf(stderr, "%s\n", what());
  std::fflush(stderr);
}

// The clone comes from new but is not marked heap-owned, so the caller has to delete it; throwit
// would not.
QSKException_22* QSKException_22::clone() const { return new QSKException_22(*this); }

// Takes over only code and message. Heap ownership and the thrown mark describe the target object
// itself and stay as they are.
void QSKException_22::copyData(const QSKException_22& other) {
  if (&other == this) return;
  code_ = other.code_;
  message_ = other.message_;
}

QSKResult_22_9 QSKException_22::applyErrorPolicy(const std::string& policy) {
  bool logFirst = false;
  {
    PolicyRegistry& r = policyRegistry();
    std::lock_guard lock(r.mutex);
    const auto found = r.logBeforeRaise.find(policy);
    logFirst = found != r.logBeforeRaise.end() && found->second;
  }
  // Runs after the lock is released, so that writing to stderr does not hold up other threads. A
  // policy that was never set logs nothing.
  if (logFirst) log();
  return QSKResult_22_9();
}

void QSKException_22::setErrorPolicy(const std::string& policy, bool logBeforeRaise) {
  PolicyRegistry& r = policyRegistry();
  std::lock_guard lock(r.mutex);
  r.logBeforeRaise[policy] = logBeforeRaise;
}

void QSKException_22::registerCreator(const std::string& typeName, Creator creator) {
  CreatorRegistry& r = creatorRegistry();
  std::lock_guard lock(r.mutex);
  // Registering the same creator twice stores it twice, and each entry needs its own withdrawal.
  r.creators[typeName].push_back(creator);
}

void QSKException_22::unregisterCreator(const std::string& typeName, Creator creator) {
  CreatorRegistry& r = creatorRegistry();
  std::lock_guard lock(r.mutex);
  const auto found = r.creators.find(typeName);
  if (found == r.creators.end()) return;
  auto& stack = found->second;
  // Searches from the newest entry, so removing A from [A, B, A] leaves [A, B]. The base of a
  // reverse iterator lies one past its element, hence the std::next. The erase invalidates the
  // iterators, so the loop has to stop there.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (*it == creator) {
      stack.erase(std::next(it).base());
      break;
    }
  }
  if (stack.empty()) r.creators.erase(found);
}

QSKException_22::Creator QSKException_22::findCreator(const std::string& typeName) {
  CreatorRegistry& r = creatorRegistry();
  std::lock_guard lock(r.mutex);
  const auto found = r.creators.find(typeName);
  return found == r.creators.end() ? nullptr : found->second.back();
}

QSKTypeCode_22_9 QSKSystemException_22::getTypeCode() const {
  return getCachedTypeCode_22_9("QSK.QSKSystemException", false);
}

// Repeats the base version because the type of `this` decides what is thrown; the inherited one
// would throw a plain QSKException_22.
void QSKSystemException_22::throwit(const std::string& policy) {
  applyErrorPolicy(policy);
  throwCopy(this);
}

QSKException_22* QSKSystemException_22::clone() const { return new QSKSystemException_22(*this); }
