/*
 * Translates service descriptions to and from type-code text, and implements the factory through
 * which a component offers a service. A factory publishes itself from its constructor and then
 * answers getServiceInstance with a new object for each request or, if shared, with one object
 * created on first use. Created and destroyed objects are counted, so that checkServiceUnpublish
 * can tell whether the service is idle, while orphanFactory stops further requests and lets the
 * shared object go. The last releaseReference does not delete the factory but hands it to the
 * caller for disposal.
 */
#include "qsk/factory.h"

#include "qsk/kernel/instance_id.h"
#include "qsk/kernel/kernel_errors.h"

namespace QSK::Kernel {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::size_t kIdHexLength = 32;
// Body bytes besides the name: length, kind, name length, identifier, major,
// minor, operation count, flags.
constexpr std::size_t kFixedBodyBytes = 4 + 1 + 4 + 16 + 4 + 4 + 4 + 1;

void putHexByte(std::string& out, std::uint8_t byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

void putU32(std::string& out, std::uint32_t value) {
  // Writes the lowest byte first, so 52 (0x34) becomes "34000000".
  for (int i = 0; i < 4; ++i) putHexByte(out, static_cast<std::uint8_t>(value >> (8 * i)));
}

// Upper-case digits are rejected, so a byte has just one accepted spelling.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Lower-case hex pairs to bytes; false on any other character.
bool decodeHex(std::string_view hex, std::string& bytes) {
  // An odd last digit would be dropped silently by the division, so callers have to make sure that
  // the length is even.
  bytes.resize(hex.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = hexValue(hex[2 * i]);
    const int low = hexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<char>(high << 4 | low);
  }
  return true;
}

// Reads the body front to back; every read is checked against its end.
class BodyReader {
 public:
  explicit BodyReader(std::string_view bytes) : bytes_(bytes) {}

  std::size_t left() const { return bytes_.size() - offset_; }

  // Makes no bounds test of its own. decodeServiceTypeCode first proves that the body is exactly
  // the fixed part plus the name, which covers its reads.
  std::uint8_t u8() { return static_cast<std::uint8_t>(bytes_[offset_++]); }
  std::uint32_t u32() {
    std::uint32_t value = 0;
    // Each u8() call moves the offset on, so the first byte read lands in the lowest bits,
    // mirroring putU32.
    for (int i = 0; i < 4; ++i) value |= std::uint32_t{u8()} << (8 * i);
    return value;
  }
  // The piece points into the body and is valid only as long as the body is.
  std::string_view take(std::size_t count) {
    const std::string_view piece = bytes_.substr(offset_, count);
    offset_ += count;
    return piece;
  }

 private:
  std::string_view bytes_;
  std::size_t offset_ = 0;
};

}  // namespace

// The text is the identifier, then the body, then ";". The identifier appears again inside the
// body, and the decoder requires the two to agree. The order of the writes below is the format and
// has to match the order of the reads in decodeServiceTypeCode.
std::string encodeServiceTypeCode(const ServiceTypeCode& code) {
  // The fixed part is 38 bytes. For the 14 letters of "QSK.Test.Other" the body has 52 bytes and
  // the text 32 + 104 + 1 = 137 characters.
  const std::size_t bodyBytes = kFixedBodyBytes + code.name.size();
  std::string text = toHex(code.id);
  text.reserve(kIdHexLength + 2 * bodyBytes + 1);
  putU32(text, static_cast<std::uint32_t>(bodyBytes));
  putHexByte(text, ServiceTypeCode::kServiceKind);
  putU32(text, static_cast<std::uint32_t>(code.name.size()));
  for (const char c : code.name) putHexByte(text, static_cast<std::uint8_t>(c));
  for (const std::uint8_t byte : code.id.bytes) putHexByte(text, byte);
  putU32(text, code.majorVersion);
  putU32(text, code.minorVersion);
  putU32(text, code.operationCount);
  putHexByte(text, code.flags);
  text += ';';
  return text;
}

// On failure `reason` says why and `code` may already be partly overwritten, so it is meaningful
// only after true is returned. On success `reason` is left alone.
bool decodeServiceTypeCode(std::string_view text, ServiceTypeCode& code, std::string& reason) {
  if (text.empty() || text.back() != ';') {
    reason = "the type-code text does not end with \";\"";
    return false;
  }
  text.remove_suffix(1);
  std::string leading;
  // The decoded bytes are kept for the comparison with the identifier inside the body.
  if (text.size() < kIdHexLength || !decodeHex(text.substr(0, kIdHexLength), leading)) {
    reason = "the type-code text does not start with 32 lower-case hexadecimal digits";
    return false;
  }
  const std::string_view bodyHex = text.substr(kIdHexLength);
  std::string body;
  if (bodyHex.size() % 2 != 0 || !decodeHex(bodyHex, body)) {
    reason = "the type-code body is not lower-case hexadecimal";
    return false;
  }
  // Guards the reads that follow, and keeps the subtraction in the name-length check from wrapping
  // below zero.
  if (body.size() < kFixedBodyBytes) {
    reason = "the type-code body is too short";
    return false;
  }
  BodyReader reader(body);
  // The length field counts the entire body, its own four bytes included.
  if (reader.u32() != body.size()) {
    reason = "the type-code body length does not match the body";
    return false;
  }
  if (reader.u8() != ServiceTypeCode::kServiceKind) {
    reason = "the type code does not describe a service";
    return false;
  }
  const std::uint32_t nameLength = reader.u32();
  // Ties the name to the body exactly: a 52-byte body leaves room for a name of 14. Neither
  // missing nor extra bytes pass, so the reads after the name need no further checks.
  if (nameLength != body.size() - kFixedBodyBytes) {
    reason = "the type-code name length does not match the body";
    return false;
  }
  code.name = std::string(reader.take(nameLength));
  const std::string_view bodyId = reader.take(code.id.bytes.size());
  for (std::size_t i = 0; i < code.id.bytes.size(); ++i) {
    code.id.bytes[i] = static_cast<std::uint8_t>(bodyId[i]);
  }
  if (bodyId != leading) {
    reason = "the type-code body identifier differs from the leading identifier";
    return false;
  }
  code.majorVersion = reader.u32();
  code.minorVersion = reader.u32();
  code.operationCount = reader.u32();
  code.flags = reader.u8();
  return true;
}

}  // namespace QSK::Kernel

// Publishing comes last because it passes `this` on, and the members have to be ready by then. The
// constructor of a derived class has not run at that point, so a virtual call made from within
// publishFactory would not reach its overrides.
QSKFactory_22_9::QSKFactory_22_9(QSKSmartPointer<QSKIServicePublisherInterface>& publisher,
                                 const std::string& serviceName, bool shared,
                                 const std::string& majorVersion, const std::string& minorVersion,
                                 const std::string& typeCodeText)
    : instanceId_(QSK::Kernel::nextInstanceId()),
      publisher_(QSKSmartPointer<QSKIServicePublisherInterface>::wrap(publisher.get())),
      serviceName_(serviceName),
      shared_(shared),
      majorVersion_(majorVersion),
      minorVersion_(minorVersion) {
  // The publisher's verdict is its own to report; the factory is published
  // either way and lives on the publisher's reference.
  publisher_->publishFactory(this, serviceName_, typeCodeText);
}

QSKFactory_22_9::~QSKFactory_22_9() = default;

void QSKFactory_22_9::addReference() { references_.fetch_add(1, std::memory_order_relaxed); }

// fetch_sub returns the count before the subtraction, so 1 means that this was the last reference.
// The caller then finds the factory in *dispose and is expected to call dispose() on it; otherwise
// *dispose is null.
void QSKFactory_22_9::releaseReference(QSKIDisposable** dispose) {
  const bool last = references_.fetch_sub(1, std::memory_order_acq_rel) == 1;
  if (dispose != nullptr) *dispose = last ? this : nullptr;
}

// Returns 0 if the interface is offered and 1 if not, in which case *out is untouched. No
// reference is added here. The casts matter because each base can lie at a different address
// within the object, and a void pointer cannot be adjusted later.
std::int32_t QSKFactory_22_9::getInterface(const QSKUUID& id, void** out) {
  if (id == QSKIServiceInterfaceId::kInterfaceId) {
    *out = static_cast<QSKIServiceInterface*>(static_cast<QSKIServiceFactoryInterface*>(this));
  } else if (id == QSKIServiceFactoryInterface::kInterfaceId) {
    *out = static_cast<QSKIServiceFactoryInterface*>(this);
  } else if (id == QSKIFactoryAccess::kInterfaceId) {
    *out = static_cast<QSKIFactoryAccess*>(this);
  } else {
    return 1;
  }
  return 0;
}

std::string QSKFactory_22_9::getImplementationName() { return serviceName_ + ":QSKFactory"; }

std::int64_t QSKFactory_22_9::getInstanceID() { return instanceId_; }

QSKResult_22_9 QSKFactory_22_9::getServiceInstance(
    const std::string& serviceName, QSKSmartPointer<QSKIServiceProviderInterface>& /*provider*/,
    QSKIService& out) {
  // An orphaned factory answers as if the service did not exist, the same error as for a foreign
  // name.
  if (orphaned_.load(std::memory_order_acquire) || serviceName != serviceName_) {
    return QSK::Kernel::kernelError(QSK::Kernel::kServiceNotFound, {serviceName});
  }
  if (!shared_) {
    QSKIServiceInterface* object = create(this);
    if (object == nullptr) {
      return QSK::Kernel::kernelError(QSK::Kernel::kFactoryFailed, {serviceName_});
    }
    // The handle takes over the reference that came with the new object, so none is added.
    out = QSKIService::adopt(object);
    return QSKResult_22_9();
  }
  // Held while the object is created, so two first requests at the same time cannot make two
  // shared objects.
  std::lock_guard lock(sharedMutex_);
  if (sharedInstance_.isNull()) {
    QSKIServiceInterface* object = create(this);
    // The shared instance stays empty after a failure, so the next request tries again.
    if (object == nullptr) {
      return QSK::Kernel::kernelError(QSK::Kernel::kFactoryFailed, {serviceName_});
    }
    sharedInstance_ = QSKIService::adopt(object);
  }
  // Lets go of whatever `out` held before. The caller then gets a reference of its own, next to
  // the one the factory keeps.
  out.release();
  out.assignInterface(sharedInstance_.getRaw());
  return QSKResult_22_9();
}

void QSKFactory_22_9::orphanFactory() {
  // Raised before the shared object is taken away, so that a request arriving afterwards is
  // refused and does not create a new one.
  orphaned_.store(true, std::memory_order_release);
  // Released outside the lock: the object's destructor comes back to
  // noteObjectDestroyed and may release the factory itself.
  QSKIService shared;
  {
    std::lock_guard lock(sharedMutex_);
    // Leaves the member empty, so a later checkServiceUnpublish goes by the live count alone.
    shared = std::move(sharedInstance_);
  }
}

// True means that no object of this factory is in use outside it.
bool QSKFactory_22_9::checkServiceUnpublish() {
  std::lock_guard lock(sharedMutex_);
  const std::int32_t live = liveObjects_.load(std::memory_order_acquire);
  // Applies to a factory that is not shared as well as to a shared one that has no object yet.
  if (sharedInstance_.isNull()) return live == 0;
  // The shared object is idle when the factory's reference is the only one.
  QSKSmartPointer<QSKIServiceAccess> access;
  // `access` holds a reference too while the question is asked, so an idle object shows 2: the
  // factory's and this one. One client handle would make it 3. The live count may be 1 because the
  // shared object itself is counted.
  access.assignInterface(sharedInstance_.getRaw(), false);
  return live <= 1 && !access.isNull() && access->compareReferenceCount(2) == 0;
}

// An unknown key yields an empty string, not an error.
std::string QSKFactory_22_9::getFactoryAttribute(const std::string& key) {
  if (key == "MajorVersion") return majorVersion_;
  if (key == "MinorVersion") return minorVersion_;
  return std::string();
}

QSKSmartPointer<QSKIServiceProviderInterface> QSKFactory_22_9::getServiceProvider() {
  return publisher_->getServiceProvider();
}

QSKSmartPointer<QSKIServicePublisherInterface> QSKFactory_22_9::getServicePublisher() {
  return QSKSmartPointer<QSKIServicePublisherInterface>::wrap(publisher_.get());
}

QSKSmartPointer<QSKIServiceFactoryInterface> QSKFactory_22_9::getServiceFactory() {
  return QSKSmartPointer<QSKIServiceFactoryInterface>::wrap(this);
}

// Must be paired with one noteObjectDestroyed per object, or checkServiceUnpublish would never
// again, or too early, report the service as idle.
void QSKFactory_22_9::noteObjectCreated() { liveObjects_.fetch_add(1, std::memory_order_relaxed); }

void QSKFactory_22_9::noteObjectDestroyed() {
  // Pairs with the acquiring load in checkServiceUnpublish: whoever sees the lowered count also
  // sees what the object's thread did before this call. It takes no lock, so a destructor may call
  // it at any point.
  liveObjects_.fetch_sub(1, std::memory_order_acq_rel);
}

// Meant for the caller that received the factory from releaseReference; it requires a factory
// created with new.
void QSKFactory_22_9::dispose() { delete this; }
