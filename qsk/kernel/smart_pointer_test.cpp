/*
 * Covers narrowing through the smart pointer and the counting done by the service handle. A
 * CountingObject answers interface queries with a chosen status and records the id asked for, the
 * references added and released, and disposals. It starts with one reference that belongs to the
 * test, so a count of 2 means one other holder. The objects live on the stack, and a disposal is
 * merely counted.
 */
#include "qsk/smart_pointer.h"

#include <gtest/gtest.h>

#include <climits>

#include "qsk/exception.h"
#include "qsk/kernel/testing/kernel_fakes.h"
#include "qsk/services/system_utils.h"

namespace {

using QSK::Kernel::Testing::CountingObject;
using QSK::Kernel::Testing::FakeInterface;
using PathUtils = QSK::Util::SystemUtils::QSKIPathUtilsInterface;

constexpr const char* kPrefix = "Cast from interface QSK.QSKIService to ";

TEST(Narrowing, FailureMessagesAndCodes) {
  static const struct {
    const char* name;
    std::int32_t status;
    const char* reason;
    // The base 2010000000 plus the status, wrapped to 32 bits. Status -3 gives 2009999997;
    // INT32_MAX gives 4157483647, which less 2^32 is -137483649.
    std::int32_t code;
  } cases[] = {
      {"no interface", 1, " failed. Object does not implement the desired interface.", 2010000001},
      {"no type code", 2, " failed. The typecode for the interface could not be loaded",
       2010000002},
      {"proxy 1", 3, " failed. Cannot allocate a version 1 proxy.", 2010000003},
      {"proxy 2", 4, " failed. Cannot allocate a version 2 proxy.", 2010000004},
      {"first generic", 5, " failed (error=5)", 2010000005},
      {"below bridges", 9999, " failed (error=9999)", 2010009999},
      {"CORBA low", 10000, " failed. Internal CORBA bridge error=10000", 2010010000},
      {"CORBA", 10042, " failed. Internal CORBA bridge error=10042", 2010010042},
      {"C++", 20000, " failed. Internal C++ bridge error=20000", 2010020000},
      {"Java", 30001, " failed. Internal Java bridge error=30001", 2010030001},
      {".NET", 45000, " failed. Internal .NET bridge error=45000", 2010045000},
      {"Python low", 50000, " failed. Internal Python bridge error=50000", 2010050000},
      {"Python high", 59999, " failed. Internal Python bridge error=59999", 2010059999},
      {"above bridges", 60000, " failed (error=60000)", 2010060000},
      {"small", 57, " failed (error=57)", 2010000057},
      {"negative", -3, " failed (error=-3)", 2009999997},
      {"negative bridge-like", -10042, " failed (error=-10042)", 2009989958},
      {"maximum wraps", INT32_MAX, " failed (error=2147483647)", -137483649},
      {"minimum wraps", INT32_MIN, " failed (error=-2147483648)", -137483648},
  };
  for (const auto& c : cases) {
    // The statuses lie on both sides of the bridge ranges: 9999 and 60000 get the general wording,
    // 10000 and 59999 a bridge's name.
    CountingObject object(c.status);
    QSKSmartPointer<PathUtils> pointer;
    try {
      pointer.assignInterface(&object, true);
      // Reached when no exception came; it records the failure and lets the other cases run.
      ADD_FAILURE() << c.name << ": nothing raised";
    } catch (const QSKSystemException_22& e) {
      EXPECT_EQ(e.message(), std::string(kPrefix) + "QSK.Util.SystemUtils.QSKIPathUtils" + c.reason)
          << c.name;
      EXPECT_EQ(e.code(), c.code) << c.name;
      EXPECT_TRUE(e.isThrown()) << c.name;
    }
    // A failed narrowing must leave neither a pointer nor a reference behind.
    EXPECT_TRUE(pointer.isNull()) << c.name;
    EXPECT_EQ(object.adds(), 0) << c.name;
    // The id comes from the pointer's type, as no interface information was set.
    EXPECT_EQ(object.asked, PathUtils::kInterfaceId) << c.name;
  }
}

TEST(Narrowing, HoldsOneReferenceAndReleasesIt) {
  CountingObject object;
  {
    QSKSmartPointer<FakeInterface> pointer;
    pointer.assignInterface(&object, true);
    ASSERT_FALSE(pointer.isNull());
    EXPECT_EQ(pointer->answer(), 7);
    // The test's reference and the pointer's.
    EXPECT_EQ(object.references(), 2);
    QSKSmartPointer<FakeInterface> moved = std::move(pointer);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is what is checked
    EXPECT_TRUE(pointer.isNull());
    EXPECT_EQ(moved.get(), &object);
    // A move hands the reference over, so the count does not change.
    EXPECT_EQ(object.references(), 2);
  }
  EXPECT_EQ(object.references(), 1);
  EXPECT_EQ(object.releases(), 1);
  // The test's own reference is still there, so the pointer's release was not the last.
  EXPECT_EQ(object.disposals, 0);
}

TEST(Narrowing, WithoutRaisingLeavesTheHandleEmpty) {
  CountingObject object(1);
  QSKSmartPointer<FakeInterface> pointer;
  // Same refusal as in the failing cases above, but with raising turned off the empty pointer is
  // the sole sign of it.
  EXPECT_NO_THROW(pointer.assignInterface(&object, false));
  EXPECT_TRUE(pointer.isNull());
  EXPECT_EQ(pointer.get(), nullptr);
  EXPECT_EQ(object.adds(), 0);
}

TEST(Narrowing, NullEmptiesWithoutRaising) {
  QSKSmartPointer<FakeInterface> pointer;
  // Null is not a failed cast: even with raising turned on it just gives an empty pointer.
  EXPECT_NO_THROW(pointer.assignInterface(nullptr, true));
  EXPECT_TRUE(pointer.isNull());
}

TEST(Narrowing, InformationBlockNamesAndIdentifiesTheInterface) {
  static constexpr QSKUUID kOther{{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6}};
  CountingObject object(1);
  QSKSmartPointer<FakeInterface> pointer;
  // Replaces both the name used in the message and the id asked of the object; each is checked
  // below.
  pointer.setInterfaceInfo("QSK.Test.QSKIOther", kOther);
  EXPECT_EQ(pointer.getInterfaceName(), "QSK.Test.QSKIOther");
  try {
    pointer.assignInterface(&object, true);
    ADD_FAILURE() << "nothing raised";
  } catch (const QSKException_22& e) {
    EXPECT_STREQ(e.what(),
                 "Cast from interface QSK.QSKIService to QSK.Test.QSKIOther failed. Object does "
                 "not implement the desired interface.");
  }
  EXPECT_EQ(object.asked, kOther);
  // The information belongs to the one pointer: another of the same type keeps the default name.
  EXPECT_EQ(QSKSmartPointer<FakeInterface>().getInterfaceName(), "QSK.Test.QSKIFake");
}

TEST(ServiceHandle, CountsReferencesAndDisposesAtTheLast) {
  CountingObject object;
  QSKIService handle;
  handle.assignInterface(&object);
  // Assigning adds a reference to the test's own.
  EXPECT_EQ(object.references(), 2);

  QSKIService other = QSKIService::adopt(&object);  // takes over the test's reference
  // The count goes from 2 to 1: the adopted reference is released, and the one in `handle` changes
  // owner without being counted again.
  other = std::move(handle);                        // drops the adopted one
  // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is what is checked
  EXPECT_TRUE(handle.isNull());
  EXPECT_EQ(object.references(), 1);
  EXPECT_EQ(object.disposals, 0);

  other.release();
  EXPECT_TRUE(other.isNull());
  EXPECT_EQ(object.references(), 0);
  // The release that brought the count to 0 also disposed of the object, once.
  EXPECT_EQ(object.disposals, 1);
  other.release();  // an empty handle has nothing to release
  // One from the move assignment and one from the first release; the call on the empty handle
  // added none.
  EXPECT_EQ(object.releases(), 2);
}

TEST(ServiceHandle, NarrowHelperRaisesOnAMissingInterface) {
  CountingObject object(1);
  QSKIService handle;
  handle.assignInterface(&object);
  EXPECT_THROW(narrow<FakeInterface>(handle), QSKSystemException_22);
  // The same object now grants the query, so only the status decides between raising and success.
  object.status = 0;
  QSKSmartPointer<FakeInterface> pointer = narrow<FakeInterface>(handle);
  EXPECT_EQ(pointer.get(), &object);
  // Held by the test, by `handle` and by `pointer`: narrowing leaves the source handle its own
  // reference.
  EXPECT_EQ(object.references(), 3);
}

}  // namespace
