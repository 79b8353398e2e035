/*
 * Runs the same five checks against each of three user exception types: creation through the
 * registry, copying, throwing an object that stays in place, throwing a heap-owned one, and
 * applying an error policy. The typed fixture converts plain text to whatever type `detail` has,
 * so one test body serves all three. Creators are looked up by `kTypeName`, which relies on the
 * registration objects of user_exceptions.cpp being linked in and constructed before the tests
 * run.
 */
#include "framework/remoting/dfw/frame/user_exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

template <typename T>
class UserExceptionTest : public ::testing::Test {
 protected:
  using Detail = decltype(T::detail);
  // Explicit construction works for both `std::string` and `icu::UnicodeString`, even where ICU is
  // configured to make its text constructor explicit.
  static Detail detailOf(const char* text) { return Detail(text); }
};

using UserExceptionTypes = ::testing::Types<QSK::Util::SystemUtils::FileNoAccessException,
                                            QSK::Util::SystemUtils::IncompatiblePathsException,
                                            QSK::Framework::Reflection::TypeCodeException>;
TYPED_TEST_SUITE(UserExceptionTest, UserExceptionTypes);

TYPED_TEST(UserExceptionTest, RegisteredCreatorMakesAHeapOwnedEmptyObject) {
  QSKException_22::Creator creator = QSKException_22::findCreator(TypeParam::kTypeName);
  ASSERT_NE(creator, nullptr);
  std::unique_ptr<QSKException_22> made(creator());
  auto* typed = dynamic_cast<TypeParam*>(made.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_TRUE(typed->heapOwned());
  EXPECT_EQ(typed->detail, this->detailOf(""));
  const QSKTypeCode_22_9 code = typed->getTypeCode();
  ASSERT_FALSE(code.isNull());
  EXPECT_EQ(code.name(), TypeParam::kTypeName);
}

TYPED_TEST(UserExceptionTest, CloneAndCopyDataKeepTheDetail) {
  TypeParam original;
  original.detail = this->detailOf("/srv/locked.xml");

  std::unique_ptr<QSKException_22> cloned(original.clone());
  auto* typed = dynamic_cast<TypeParam*>(cloned.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->detail, original.detail);
  // Although clone allocates with new, the copy constructor leaves the copy unmarked as
  // heap-owned. The unique_ptr must therefore delete it; throwit would not.
  EXPECT_FALSE(typed->heapOwned());

  TypeParam target;
  target.copyData(original);
  EXPECT_EQ(target.detail, original.detail);
  target.copyData(target);
  EXPECT_EQ(target.detail, original.detail);
  // An exception of another type hands over its framework data only.
  QSKUserException_22 other(false);
  // The cast to the derived type fails for this source, so copyData leaves `detail` as it was.
  target.copyData(other);
  EXPECT_EQ(target.detail, original.detail);
}

TYPED_TEST(UserExceptionTest, ThrowitLeavesAnObjectItDoesNotOwnInPlace) {
  TypeParam raised;
  raised.detail = this->detailOf("left in place");
  try {
    raised.throwit("QSKException");
    FAIL() << "throwit returned";
  } catch (const TypeParam& caught) {
    EXPECT_EQ(caught.detail, raised.detail);
    EXPECT_TRUE(caught.isThrown());
  }
  EXPECT_TRUE(raised.isThrown());
  EXPECT_EQ(raised.detail, this->detailOf("left in place"));
}

TYPED_TEST(UserExceptionTest, ThrowitDestroysAHeapOwnedObject) {
  // Released by throwit itself; a second delete would show as a crash or a
  // sanitizer report.
  auto* raised = static_cast<TypeParam*>(QSKException_22::findCreator(TypeParam::kTypeName)());
  raised->detail = this->detailOf("moved out");
  try {
    raised->throwit("QSKException");
    FAIL() << "throwit returned";
  } catch (const QSKUserException_22& caught) {
    // Catching the base and casting down shows that the derived object was thrown unsliced.
    auto* typed = dynamic_cast<const TypeParam*>(&caught);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->detail, this->detailOf("moved out"));
    EXPECT_TRUE(typed->isThrown());
    EXPECT_FALSE(typed->heapOwned());
  }
}

TYPED_TEST(UserExceptionTest, ThrowitAppliesTheErrorPolicy) {
  QSKException_22::setErrorPolicy("test-log", true);
  TypeParam raised;
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(raised.throwit("test-log"), TypeParam);
  EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());

  ::testing::internal::CaptureStderr();
  // The same object can be thrown twice because it is not heap-owned and so survives the first
  // throwit.
  EXPECT_THROW(raised.throwit("QSKException"), TypeParam);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
