/*
 * Covers the creator registry, where the newest creator under a name answers, and the ways an
 * exception is raised, copied, cloned and logged. Registry and policies are process-wide, so the
 * tests use names of their own and withdraw the creators they registered. Destruction of an
 * original is observed through a flag that lies outside the exception.
 */
#include "qsk/exception.h"

#include <gtest/gtest.h>

namespace {

// The two functions do the same and are told apart by address alone; the tests never call them.
QSKException_22* createA() { return new QSKUserException_22(true); }
QSKException_22* createB() { return new QSKUserException_22(true); }

TEST(ExceptionRegistry, NewestCreatorOfANameAnswers) {
  const std::string name = "QSK.Test.StackedException";
  EXPECT_EQ(QSKException_22::findCreator(name), nullptr);
  QSKException_22::registerCreator(name, createA);
  QSKException_22::registerCreator(name, createB);
  EXPECT_EQ(QSKException_22::findCreator(name), createB);

  // A creator that is not registered leaves the others alone.
  QSKException_22::unregisterCreator("QSK.Test.OtherException", createB);
  // Removing the newest entry uncovers the one below it.
  QSKException_22::unregisterCreator(name, createB);
  EXPECT_EQ(QSKException_22::findCreator(name), createA);
  // createB is no longer listed under this name, so this call must change nothing.
  QSKException_22::unregisterCreator(name, createB);
  EXPECT_EQ(QSKException_22::findCreator(name), createA);
  QSKException_22::unregisterCreator(name, createA);
  EXPECT_EQ(QSKException_22::findCreator(name), nullptr);
}

TEST(ExceptionRegistry, WithdrawingTheOlderCopyKeepsTheNewer) {
  const std::string name = "QSK.Test.TwiceLoaded";
  QSKException_22::registerCreator(name, createA);
  QSKException_22::registerCreator(name, createB);
  // Withdrawals need not come in reverse order of registration: the older entry goes and the newer
  // keeps answering.
  QSKException_22::unregisterCreator(name, createA);
  EXPECT_EQ(QSKException_22::findCreator(name), createB);
  // Leaves no entry behind in the shared registry.
  QSKException_22::unregisterCreator(name, createB);
}

// Records its destruction, to show that throwit destroys a heap-owned
// original.
class Tracked : public QSKSystemException_22 {
 public:
  Tracked(bool heapOwned, bool& destroyed)
      : QSKSystemException_22(5, "tracked failure", heapOwned), destroyed_(destroyed) {}
  // Only the original can set the flag. throwit is inherited from QSKSystemException_22, so the
  // thrown copy is of that class and its destruction goes unnoticed here.
  ~Tracked() override { destroyed_ = true; }

 private:
  // Refers to a flag of the test, which has to outlive the object.
  bool& destroyed_;
};

TEST(SystemException, ThrowitDestroysAHeapOwnedOriginal) {
  bool destroyed = false;
  QSKException_22* original = new Tracked(true, destroyed);
  try {
    original->throwit("QSKException");
  } catch (const QSKSystemException_22& e) {
    // Checked inside the handler to show that the original is gone by the time the exception is
    // caught.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(e.code(), 5);
    EXPECT_STREQ(e.what(), "tracked failure");
    EXPECT_TRUE(e.isThrown());
    // The handler therefore has nothing to delete.
    EXPECT_FALSE(e.heapOwned());
  }
  // Fails also if throwit returned without raising and left the original alive, a case in which
  // the handler's checks would be skipped.
  EXPECT_TRUE(destroyed);
}

TEST(SystemException, ThrowitLeavesAnOwnedObjectMarked) {
  bool destroyed = false;
  Tracked original(false, destroyed);
  EXPECT_FALSE(original.isThrown());
  EXPECT_THROW(original.throwit("QSKException"), QSKException_22);
  // This object lives on the stack, so throwit must not delete it; the flag is set only at the end
  // of the scope.
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(original.isThrown());
}

TEST(SystemException, CopiesAndClones) {
  const QSKSystemException_22 original(9, "nine", true);
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is under test
  const QSKSystemException_22 copy(original);
  EXPECT_FALSE(copy.heapOwned());
  EXPECT_EQ(copy.message(), "nine");
  QSKException_22* clone = original.clone();
  // The clone keeps the class of the original, although it is returned as a base pointer.
  EXPECT_NE(dynamic_cast<QSKSystemException_22*>(clone), nullptr);
  EXPECT_EQ(clone->code(), 9);
  EXPECT_FALSE(clone->heapOwned());
  QSKUserException_22 user(false);
  // The data may cross between exception classes; only code and message are taken over.
  user.copyData(*clone);
  EXPECT_EQ(user.code(), 9);
  EXPECT_EQ(user.message(), "nine");
  // Needed because a clone belongs to the caller.
  delete clone;
  EXPECT_EQ(original.getTypeCode().name(), "QSK.QSKSystemException");
}

TEST(SystemException, LogPolicyWritesBeforeRaising) {
  QSKException_22::setErrorPolicy("KernelTestLog", true);
  QSKSystemException_22 failure(1, "logged text", false);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(failure.applyErrorPolicy("KernelTestLog").ok());
  // No logging was switched on for this policy, so it adds nothing and the captured text stays one
  // line.
  EXPECT_TRUE(failure.applyErrorPolicy("QSKException").ok());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "logged text\n");

  // Setting the policy again overwrites the old flag; the exception is still raised, only
  // silently.
  QSKException_22::setErrorPolicy("KernelTestLog", false);
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(failure.throwit("KernelTestLog"), QSKSystemException_22);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
