#include "qsk/type_code.h"

#include <map>
#include <mutex>
#include <unordered_map>

#include "qsk/framework_interfaces.h"
#include "qsk/service_info.h"

struct QSKTypeCodeData {
  std::atomic<std::int32_t> refs{0};
  const std::string name;
  const QSKUUID id;

  QSKTypeCodeData(std::string typeName, const QSKUUID& typeId)
      : name(std::move(typeName)), id(typeId) {}
};

namespace {

struct UuidLess {
  bool operator()(const QSKUUID& a, const QSKUUID& b) const { return a.bytes < b.bytes; }
};

struct Builtin {
  QSKUUID id;
  const char* name;
};

// The types of the framework interfaces and records that components name by
// identifier only.
constexpr Builtin kBuiltins[] = {
    {QSKIServiceInterfaceId::kInterfaceId, QSKIServiceInterfaceId::kInterfaceName},
    {{{0x5E, 0x30, 0xA8, 0x34, 0x87, 0x81, 0x39, 0xB8, 0x5B, 0xA9, 0xF4, 0x4A, 0xC1, 0xBD, 0x1B,
       0x93}},
     "QSK.Framework.Remoting.QSKIDfwConfigReader"},
    {QSK::Framework::Scripting::QSKITypeProviderInterface::kInterfaceId,
     QSK::Framework::Scripting::QSKITypeProviderInterface::kInterfaceName},
    {{{0x96, 0x38, 0xFC, 0x9A, 0x2A, 0x59, 0x48, 0x3E, 0xD0, 0x7B, 0xAE, 0x59, 0x69, 0x2D, 0x11,
       0xA6}},
     "QSK.Framework.Remoting.RSMService"},
    {{{0xC0, 0x37, 0x9F, 0xA8, 0x88, 0x96, 0x58, 0xD8, 0x82, 0x53, 0xDB, 0x51, 0xC9, 0xA1, 0xBF,
       0x92}},
     "QSK.Framework.Remoting.SDAddrInfo"},
    {{{0xF9, 0x36, 0xCF, 0x38, 0x50, 0xA0, 0xE1, 0x74, 0x8F, 0xFB, 0xAF, 0xD9, 0x3B, 0x50, 0x62,
       0xAA}},
     "QSK.Framework.Remoting.RKPathInfo"},
    {{{0xC6, 0x32, 0x58, 0xD2, 0xD0, 0x61, 0xC9, 0x1C, 0x05, 0xCF, 0xE5, 0xED, 0x6A, 0x52, 0xF8,
       0xB5}},
     "QSK.Framework.Remoting.NodeClassInfo"},
};

// Type codes are interned for the life of the process and never freed, so a
// raw QSKTypeCodeData pointer stays valid everywhere, also in cache slots of
// unloaded components and in destructors of statics.
class Registry {
 public:
  Registry() {
    for (const Builtin& builtin : kBuiltins) add(builtin.id, builtin.name);
  }

  QSKTypeCodeData* byId(const QSKUUID& id) {
    std::lock_guard lock(mutex_);
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
  }

  QSKTypeCodeData* byName(std::string_view name) {
    std::lock_guard lock(mutex_);
    const auto found = byName_.find(std::string(name));
    return found == byName_.end() ? nullptr : found->second;
  }

  // The type code of `id`; an identifier that no type carries gets one named
  // by its hex form.
  QSKTypeCodeData* internId(const QSKUUID& id) {
    std::lock_guard lock(mutex_);
    const auto found = byId_.find(id);
    if (found != byId_.end()) return found->second;
    return add(id, toHex(id));
  }

  QSKTypeCodeData* internName(std::string_view name) {
    std::lock_guard lock(mutex_);
    const auto found = byName_.find(std::string(name));
    if (found != byName_.end()) return found->second;
    auto* data = new QSKTypeCodeData(std::string(name), QSKUUID{});
    byName_.emplace(data->name, data);
    return data;
  }

  // A name or an identifier keeps its first registration.
  void registerType(const QSKUUID& id, std::string_view name) {
    std::lock_guard lock(mutex_);
    if (byId_.count(id) != 0 || byName_.count(std::string(name)) != 0) return;
    add(id, std::string(name));
  }

 private:
  // REQUIRES: mutex_ held (or construction), neither key registered.
  QSKTypeCodeData* add(const QSKUUID& id, std::string name) {
    auto* data = new QSKTypeCodeData(std::move(name), id);
    byId_.emplace(id, data);
    byName_.emplace(data->name, data);
    return data;
  }

  std::mutex mutex_;
  std::map<QSKUUID, QSKTypeCodeData*, UuidLess> byId_;
  std::unordered_map<std::string, QSKTypeCodeData*> byName_;
};

// Made, with the built-in types, by the first that asks: a process that asks
// for no type code, as a dfwconfig read, does not pay for it while the library
// loads (dfwconfig --quiet ncc on the example: 21k instructions fewer there,
// 20-30 us of 1.9 ms, medians of 1000 interleaved runs).
Registry& registry() {
  static Registry* instance = new Registry;
  return *instance;
}

void addReference(QSKTypeCodeData* data) {
  if (data != nullptr) data->refs.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

QSKTypeCode_22_9::QSKTypeCode_22_9(QSKTypeCodeData* data) noexcept : data_(data) {
  addReference(data_);
}

QSKTypeCode_22_9::QSKTypeCode_22_9(const QSKTypeCode_22_9& other) noexcept : data_(other.data_) {
  addReference(data_);
}

QSKTypeCode_22_9::QSKTypeCode_22_9(QSKTypeCode_22_9&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)) {}

QSKTypeCode_22_9& QSKTypeCode_22_9::operator=(QSKTypeCode_22_9 other) noexcept {
  std::swap(data_, other.data_);
  return *this;
}

QSKTypeCode_22_9::~QSKTypeCode_22_9() {
  if (data_ != nullptr) data_->refs.fetch_sub(1, std::memory_order_relaxed);
}

const std::string& QSKTypeCode_22_9::name() const { return data_->name; }

const QSKUUID& QSKTypeCode_22_9::id() const { return data_->id; }

std::int32_t QSKTypeCode_22_9::referenceCount() const {
  return data_ == nullptr ? 0 : data_->refs.load(std::memory_order_relaxed);
}

void getCachedTypeCodeInit_22_9(std::uint64_t high, std::uint64_t low, QSKTypeCodeCacheSlot* slot) {
  if (slot->load(std::memory_order_acquire) != nullptr) return;
  QSKTypeCodeData* data = registry().internId(QSKUUID::fromHalves(high, low));
  // The slot holds a reference of its own, for good.
  addReference(data);
  QSKTypeCodeData* expected = nullptr;
  if (!slot->compare_exchange_strong(expected, data, std::memory_order_acq_rel)) {
    data->refs.fetch_sub(1, std::memory_order_relaxed);
  }
}

QSKTypeCode_22_9 getCachedTypeCode_22_9(std::string_view name, bool byIdOnly) {
  Registry& r = registry();
  return QSKTypeCode_22_9(byIdOnly ? r.byName(name) : r.internName(name));
}

QSKTypeCode_22_9 getTC_QSK_QSKIService_22_9() {
  static QSKTypeCodeData* const data = registry().byId(QSKIServiceInterfaceId::kInterfaceId);
  return QSKTypeCode_22_9(data);
}

void registerTypeCode_22_9(const QSKUUID& id, std::string_view name) {
  registry().registerType(id, name);
}
