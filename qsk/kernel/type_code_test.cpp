/*
 * Exercises the type code functions: lookup by identifier through a cache slot, lookup and
 * interning by name, registration, and the counting of references by handles. All of them work on
 * one process-wide registry that never frees or forgets an entry. The tests that add types
 * therefore use names and identifiers of their own, as an entry made by one test is still there
 * for the next.
 */
#include "qsk/type_code.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "qsk/framework_interfaces.h"

namespace {

// Fills the slot if it is still null, then wraps its pointer. The handle adds a reference to the
// one the slot keeps, and the slot's stays counted even after the slot is gone.
QSKTypeCode_22_9 fromSlot(const QSKUUID& id, QSKTypeCodeCacheSlot& slot) {
  getCachedTypeCodeInit_22_9(id.high(), id.low(), &slot);
  return QSKTypeCode_22_9(slot.load());
}

TEST(TypeCode, BuiltinsByIdentifierAndName) {
  static const struct {
    const char* name;
    QSKUUID id;
  } cases[] = {
      {"QSK.QSKIService", QSKIServiceInterfaceId::kInterfaceId},
      {"QSK.Framework.Remoting.QSKIDfwConfigReader",
       {{0x5E, 0x30, 0xA8, 0x34, 0x87, 0x81, 0x39, 0xB8, 0x5B, 0xA9, 0xF4, 0x4A, 0xC1, 0xBD, 0x1B,
         0x93}}},
      {"QSK.Framework.Scripting.QSKITypeProvider",
       {{0x17, 0x32, 0x91, 0xD9, 0x7A, 0xEE, 0x3B, 0x48, 0xE8, 0xFA, 0x7D, 0x4D, 0xDC, 0x4B, 0x65,
         0x9D}}},
      {"QSK.Framework.Remoting.RSMService",
       {{0x96, 0x38, 0xFC, 0x9A, 0x2A, 0x59, 0x48, 0x3E, 0xD0, 0x7B, 0xAE, 0x59, 0x69, 0x2D, 0x11,
         0xA6}}},
      {"QSK.Framework.Remoting.SDAddrInfo",
       {{0xC0, 0x37, 0x9F, 0xA8, 0x88, 0x96, 0x58, 0xD8, 0x82, 0x53, 0xDB, 0x51, 0xC9, 0xA1, 0xBF,
         0x92}}},
      {"QSK.Framework.Remoting.RKPathInfo",
       {{0xF9, 0x36, 0xCF, 0x38, 0x50, 0xA0, 0xE1, 0x74, 0x8F, 0xFB, 0xAF, 0xD9, 0x3B, 0x50, 0x62,
         0xAA}}},
      {"QSK.Framework.Remoting.NodeClassInfo",
       {{0xC6, 0x32, 0x58, 0xD2, 0xD0, 0x61, 0xC9, 0x1C, 0x05, 0xCF, 0xE5, 0xED, 0x6A, 0x52, 0xF8,
         0xB5}}},
  };
  for (const auto& c : cases) {
    // A new slot for each case, since a filled one returns at once without asking the registry for
    // the identifier.
    QSKTypeCodeCacheSlot slot{nullptr};
    const QSKTypeCode_22_9 byId = fromSlot(c.id, slot);
    ASSERT_FALSE(byId.isNull()) << c.name;
    EXPECT_EQ(byId.name(), c.name);
    EXPECT_EQ(byId.id(), c.id) << c.name;
    EXPECT_EQ(getCachedTypeCode_22_9(c.name, true), byId) << c.name;
  }
  EXPECT_EQ(getTC_QSK_QSKIService_22_9().name(), "QSK.QSKIService");
}

TEST(TypeCode, UnknownIdentifierIsNamedByItsHexForm) {
  const QSKUUID id{{0xAB, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xCD}};
  QSKTypeCodeCacheSlot slot{nullptr};
  const QSKTypeCode_22_9 code = fromSlot(id, slot);
  // Two digits a byte, leading zero kept: 0xAB gives "ab", 1 gives "01", 10 gives "0a".
  EXPECT_EQ(code.name(), "ab0102030405060708090a0b0c0d0ecd");
  EXPECT_EQ(code.id(), id);
}

TEST(TypeCode, NamesWithoutIdentifier) {
  // With true the name is only looked up, so a miss gives a null handle and adds nothing; with
  // false it is interned under an all-zero identifier.
  EXPECT_TRUE(getCachedTypeCode_22_9("QSK.Test.NeverRegistered", true).isNull());
  const QSKTypeCode_22_9 code = getCachedTypeCode_22_9("QSK.Test.ByNameOnly", false);
  ASSERT_FALSE(code.isNull());
  EXPECT_EQ(code.name(), "QSK.Test.ByNameOnly");
  EXPECT_EQ(code.id(), QSKUUID{});
  EXPECT_EQ(getCachedTypeCode_22_9("QSK.Test.ByNameOnly", true), code);
}

TEST(TypeCode, RegisteredTypeIsFoundByIdentifier) {
  const QSKUUID id{{0x7E, 0x57, 0x7C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
  registerTypeCode_22_9(id, "QSK.Test.Registered");
  registerTypeCode_22_9(id, "QSK.Test.Registered");
  registerTypeCode_22_9(id, "QSK.Test.Renamed");  // the first registration stays
  QSKTypeCodeCacheSlot slot{nullptr};
  EXPECT_EQ(fromSlot(id, slot).name(), "QSK.Test.Registered");
  // The refused call must not leave its name behind either.
  EXPECT_TRUE(getCachedTypeCode_22_9("QSK.Test.Renamed", true).isNull());
}

TEST(TypeCode, HandlesCountReferences) {
  const QSKTypeCode_22_9 code = getCachedTypeCode_22_9("QSK.Test.Counted", false);
  const std::int32_t base = code.referenceCount();
  {
    QSKTypeCode_22_9 copy = code;
    EXPECT_EQ(code.referenceCount(), base + 1);
    // Moving hands the pointer over and leaves the count alone.
    QSKTypeCode_22_9 moved = std::move(copy);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is what is checked
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(code.referenceCount(), base + 1);
    // The by-value parameter takes the new reference and is swapped with the null in copy, so
    // nothing is released.
    copy = moved;
    EXPECT_EQ(code.referenceCount(), base + 2);
  }
  EXPECT_EQ(code.referenceCount(), base);
}

TEST(TypeCode, ConcurrentSlotFillingLeavesOneTypeCode) {
  const QSKUUID id{{0x7E, 0x57, 0x7C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}};
  QSKTypeCodeCacheSlot slot{nullptr};
  // Sized before the threads start, so that each writes its own element without a lock or a
  // reallocation.
  std::vector<QSKTypeCodeData*> seen(16, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] {
      getCachedTypeCodeInit_22_9(id.high(), id.low(), &slot);
      seen[i] = slot.load();
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_NE(slot.load(), nullptr);
  // The count of 2 expected below is the slot's reference plus that of the temporary handle.
  for (QSKTypeCodeData* data : seen) EXPECT_EQ(data, slot.load());
  // Only the slot holds a reference; the losers gave theirs back.
  EXPECT_EQ(QSKTypeCode_22_9(slot.load()).referenceCount(), 2);
}

}  // namespace
