/*
 * Implements the plumbing of the service object in two layers. The common layer forwards service
 * access to QSKServiceAccess_22_9 and adds the service table's name to requests that carry
 * attributes. The base layer turns interface identifiers into pointers to the matching view,
 * supplies type codes and answers information queries from the component table. Type codes sit in
 * slots shared by all objects of the component, so later calls reuse what an earlier one filled.
 */
#include "framework/remoting/dfw/generated/dfwconfigreader_base.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "framework/remoting/dfw/generated/component_info.h"

namespace QSK::Framework::Remoting::generated {

namespace {

constexpr std::string_view kServiceTable =
    "QSK_Framework_Remoting_DfwConfigReader_22_9_ServiceTable";
// Starts with a comma because it is appended to existing attributes; empty attributes take the
// "#=" form instead.
constexpr std::string_view kServiceTableKey = ",serviceTable=";

// The identifiers behind the cached type codes, in the order of getTypeCodes
// without QSKIService (element 2), which the kernel library serves itself.
constexpr std::size_t kTypeCodeCount = 7;
constexpr std::size_t kServiceTypeCodeIndex = 2;
constexpr std::array<QSKUUID, kTypeCodeCount - 1> kCachedTypeIds{{
    QSKIDfwConfigReaderInterface::kInterfaceId,
    QSK::Framework::Scripting::QSKITypeProviderInterface::kInterfaceId,
    {{0x96, 0x38, 0xFC, 0x9A, 0x2A, 0x59, 0x48, 0x3E, 0xD0, 0x7B, 0xAE, 0x59, 0x69, 0x2D, 0x11,
      0xA6}},
    {{0xC0, 0x37, 0x9F, 0xA8, 0x88, 0x96, 0x58, 0xD8, 0x82, 0x53, 0xDB, 0x51, 0xC9, 0xA1, 0xBF,
      0x92}},
    {{0xF9, 0x36, 0xCF, 0x38, 0x50, 0xA0, 0xE1, 0x74, 0x8F, 0xFB, 0xAF, 0xD9, 0x3B, 0x50, 0x62,
      0xAA}},
    {{0xC6, 0x32, 0x58, 0xD2, 0xD0, 0x61, 0xC9, 0x1C, 0x05, 0xCF, 0xE5, 0xED, 0x6A, 0x52, 0xF8,
      0xB5}},
}};

// Filled on first use and kept for the life of the component; the kernel
// leaves the same type code in a slot whichever caller wins.
std::array<QSKTypeCodeCacheSlot, kTypeCodeCount - 1> cachedTypeSlots{};

// `index` counts slots, not elements of getTypeCodes, and must be below 6; it selects the
// identifier and its slot together, so both arrays must keep the same order. The acquire load lets
// a thread that finds a filled slot use the data without locking. Several threads may find it
// empty and all ask the kernel, which is why the result is read back from the slot afterwards.
QSKTypeCode_22_9 cached_type_code(std::size_t index) {
  QSKTypeCodeCacheSlot& slot = cachedTypeSlots[index];
  QSKTypeCodeData* data = slot.load(std::memory_order_acquire);
  if (data == nullptr) {
    const QSKUUID& id = kCachedTypeIds[index];
    getCachedTypeCodeInit_22_9(id.high(), id.low(), &slot);
    data = slot.load(std::memory_order_acquire);
  }
  return QSKTypeCode_22_9(data);
}

// Overwrites `value` in any case. An unknown key gives an empty value with the same
// default-constructed result as a known one.
QSKResult_22_9 info_into(std::string_view key, std::string& value) {
  value = component_info(key);
  return QSKResult_22_9();
}

}  // namespace

// ---- DfwConfigReaderCommon

DfwConfigReaderCommon::DfwConfigReaderCommon(QSKIFactoryAccess* access)
    : QSKServiceAccess_22_9(access, true) {}

// The qualified name binds directly to the base implementation; an unqualified call would select
// this override again and recurse without end. The forwards below depend on the same rule.
void DfwConfigReaderCommon::addReference() { QSKServiceAccess_22_9::addReference(); }

void DfwConfigReaderCommon::releaseReference(QSKIDisposable** dispose) {
  QSKServiceAccess_22_9::releaseReference(dispose);
}

std::int64_t DfwConfigReaderCommon::getInstanceID() {
  return QSKServiceAccess_22_9::getInstanceID();
}

// Carries no attributes, so the service table's name is not added here.
QSKIService DfwConfigReaderCommon::getService(const std::string& name, QSKResult_22_9& result) {
  return QSKServiceAccess_22_9::getService(name, result);
}

QSKIService DfwConfigReaderCommon::getService(const std::string& name,
                                              const std::string& attributes,
                                              QSKResult_22_9& result) {
  return QSKServiceAccess_22_9::getService(name, withServiceTable(attributes), result);
}

QSKIService DfwConfigReaderCommon::getService(const std::string& name,
                                              const std::string& attributes) {
  return QSKServiceAccess_22_9::getService(name, withServiceTable(attributes));
}

QSKIService DfwConfigReaderCommon::getQSKIService() {
  return QSKServiceAccess_22_9::getQSKIService();
}

QSKSmartPointer<QSKIServiceProviderInterface> DfwConfigReaderCommon::getQSKIServiceProvider() {
  return QSKServiceAccess_22_9::getQSKIServiceProvider();
}

QSKSmartPointer<QSKIServicePublisherInterface> DfwConfigReaderCommon::getQSKIServicePublisher() {
  return QSKServiceAccess_22_9::getQSKIServicePublisher();
}

QSKSmartPointer<QSKIServiceFactoryInterface> DfwConfigReaderCommon::getQSKIServiceFactory() {
  return QSKServiceAccess_22_9::getQSKIServiceFactory();
}

std::int64_t DfwConfigReaderCommon::getServiceRequestCount() {
  return QSKServiceAccess_22_9::getServiceRequestCount();
}

// Goes through the primary view, the same one the DfwConfigReaderBase constructor stores in
// `serviceAccessPointer_`.
QSKIServiceAccess* DfwConfigReaderCommon::getServiceAccessObject() {
  return static_cast<QSKIDfwConfigReaderServiceAccess*>(this);
}

void DfwConfigReaderCommon::addNewProvider(QSKSmartPointer<QSKIServiceProviderInterface> provider) {
  // `provider` arrives by value, so moving it passes the reference on without taking another.
  QSKServiceAccess_22_9::addNewProvider(std::move(provider));
}

std::int32_t DfwConfigReaderCommon::compareReferenceCount(std::int32_t count) {
  return QSKServiceAccess_22_9::compareReferenceCount(count);
}

QSKResult_22_9 DfwConfigReaderCommon::trackObject() { return QSKServiceAccess_22_9::trackObject(); }

std::string DfwConfigReaderCommon::withServiceTable(const std::string& attributes) {
  if (attributes.empty()) return std::string("#=").append(kServiceTable);
  std::string text;
  // Exact final size: 10 characters of attributes need 10 + 14 + 56 = 80.
  text.reserve(attributes.size() + kServiceTableKey.size() + kServiceTable.size());
  text.append(attributes).append(kServiceTableKey).append(kServiceTable);
  return text;
}

// ---- DfwConfigReaderBase

DfwConfigReaderBase::DfwConfigReaderBase(QSKIFactoryAccess* access)
    : DfwConfigReaderCommon(access) {
  // An inherited member cannot appear in this constructor's initialiser list, so it is assigned in
  // the body, once the base classes are constructed.
  serviceAccessPointer_ = static_cast<QSKIDfwConfigReaderServiceAccess*>(this);
}

// Overriding again in the class that joins all the interfaces gives them one final overrider, so a
// reference taken through any view that declares this operation reaches the same count.
void DfwConfigReaderBase::addReference() { DfwConfigReaderCommon::addReference(); }

void DfwConfigReaderBase::releaseReference(QSKIDisposable** dispose) {
  DfwConfigReaderCommon::releaseReference(dispose);
}

// Each view can lie at a different address inside the object. The cast to the exact interface type
// must therefore come before the conversion to `void*`, because the caller can only turn the
// pointer back into that same type. A caller that keeps the pointer has to take its own reference.
std::int32_t DfwConfigReaderBase::getInterface(const QSKUUID& id, void** out) {
  if (id == QSKIDfwConfigReaderServiceAccess::kInterfaceId) {
    *out = static_cast<QSKIDfwConfigReaderServiceAccess*>(this);
  } else if (id == QSK::Framework::Scripting::QSKITypeProviderInterface::kInterfaceId) {
    *out = static_cast<QSK::Framework::Scripting::QSKITypeProviderInterface*>(this);
  } else if (id == QSK::Framework::QSKIServiceInfoInterface::kInterfaceId) {
    *out = static_cast<QSK::Framework::QSKIServiceInfoInterface*>(this);
  } else if (id == QSKIDfwConfigReaderInterface::kInterfaceId) {
    *out = static_cast<QSKIDfwConfigReaderInterface*>(this);
  } else if (id == QSKIDfwConfigFindingsInterface::kInterfaceId) {
    *out = static_cast<QSKIDfwConfigFindingsInterface*>(this);
  } else {
    // `*out` has not been written at this point; the base class decides both its value and the
    // returned code.
    return QSKServiceAccess_22_9::getInterface(id, out);
  }
  return 0;
}

std::string DfwConfigReaderBase::getImplementationName() {
  return "QSK.Framework.Remoting.DfwConfigReader:DfwConfigReader";
}

std::int64_t DfwConfigReaderBase::getInstanceID() { return DfwConfigReaderCommon::getInstanceID(); }

void DfwConfigReaderBase::getTypeCodes(QSKSequence<QSKTypeCode_22_9>& typeCodes) {
  typeCodes.setLength(kTypeCodeCount);
  // `slot` advances only when a cached code is used. Elements 0 and 1 take slots 0 and 1, element
  // 2 comes from the kernel library, and elements 3 to 6 take slots 2 to 5.
  for (std::size_t i = 0, slot = 0; i < kTypeCodeCount; ++i) {
    typeCodes.mutableAt(i) =
        i == kServiceTypeCodeIndex ? getTC_QSK_QSKIService_22_9() : cached_type_code(slot++);
  }
}

// Accepts any key, and is the only way here to reach entries without a getter of their own, such
// as "BuildLabel" or the key list "?".
QSKResult_22_9 DfwConfigReaderBase::getInfo(const std::string& key, std::string& value) {
  return info_into(key, value);
}
// The key in this and the following getters must match the table's spelling exactly; a mistyped
// one would yield an empty value, not an error.
QSKResult_22_9 DfwConfigReaderBase::getMajorVersion(std::string& value) {
  return info_into("MajorVersion", value);
}
QSKResult_22_9 DfwConfigReaderBase::getMinorVersion(std::string& value) {
  return info_into("MinorVersion", value);
}
QSKResult_22_9 DfwConfigReaderBase::getBuildNumber(std::string& value) {
  return info_into("BuildNumber", value);
}
QSKResult_22_9 DfwConfigReaderBase::getKernelMajorVersion(std::string& value) {
  return info_into("KernelMajorVersion", value);
}
QSKResult_22_9 DfwConfigReaderBase::getKernelMinorVersion(std::string& value) {
  return info_into("KernelMinorVersion", value);
}
QSKResult_22_9 DfwConfigReaderBase::getBuildDate(std::string& value) {
  return info_into("BuildDate", value);
}
QSKResult_22_9 DfwConfigReaderBase::getBuildTime(std::string& value) {
  return info_into("BuildTime", value);
}
// Answers the table's fixed text, "win32", without asking the running system.
QSKResult_22_9 DfwConfigReaderBase::getPlatform(std::string& value) {
  return info_into("Platform", value);
}
QSKResult_22_9 DfwConfigReaderBase::getName(std::string& value) { return info_into("Name", value); }

}  // namespace QSK::Framework::Remoting::generated
