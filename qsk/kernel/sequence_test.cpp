/*
 * Checks that QSKSequence shares its elements between copies, detaches on writing and destroys
 * each element exactly once. Most tests store Counted elements and compare the number alive with
 * the number the sequences should hold. Comparing begin() tells whether two sequences share
 * storage or whether a write moved it.
 */
#include "qsk/sequence.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Counts live instances, so that a test sees every element destroyed once.
struct Counted {
  static inline int live = 0;
  int value;

  // The -1 marks default construction, which sets elements added by setLength() apart from those
  // made by numbers().
  Counted() : value(-1) { ++live; }
  explicit Counted(int v) : value(v) { ++live; }
  Counted(const Counted& other) : value(other.value) { ++live; }
  Counted(Counted&& other) noexcept : value(other.value) { ++live; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --live; }
};

class SequenceTest : public ::testing::Test {
 protected:
  // The counter is static and outlasts a test, so it starts afresh each time.
  void SetUp() override { Counted::live = 0; }
  // Runs after the test's local sequences are gone. A positive count means an element was leaked,
  // a negative one that it was destroyed twice.
  void TearDown() override { EXPECT_EQ(Counted::live, 0); }

  static QSKSequence<Counted> numbers(int count) {
    QSKSequence<Counted> sequence;
    for (int i = 0; i < count; ++i) sequence.emplaceBack(i);
    return sequence;
  }
};

TEST_F(SequenceTest, CopiesShareUntilOneWrites) {
  QSKSequence<Counted> original = numbers(3);
  QSKSequence<Counted> copy = original;
  EXPECT_TRUE(original.isShared());
  EXPECT_EQ(copy.begin(), original.begin());
  EXPECT_EQ(Counted::live, 3);

  // The append has to give the copy storage of its own first, leaving `original` as sole holder of
  // the old block.
  copy.append(Counted(3));
  EXPECT_FALSE(original.isShared());
  EXPECT_NE(copy.begin(), original.begin());
  ASSERT_EQ(original.length(), 3u);
  ASSERT_EQ(copy.length(), 4u);
  EXPECT_EQ(copy[3].value, 3);

  copy.mutableAt(0).value = 100;
  EXPECT_EQ(original[0].value, 0);
  // Three elements in the original and four in the copy; the temporary passed to append() is
  // already destroyed.
  EXPECT_EQ(Counted::live, 7);
}

TEST_F(SequenceTest, UnsharedWritesStayInPlace) {
  QSKSequence<Counted> sequence;
  // Room for all eight elements up front, so any change of begin() would come from a needless
  // copy, not from growth.
  sequence.reserve(8);
  const Counted* storage = sequence.begin();
  for (int i = 0; i < 8; ++i) sequence.emplaceBack(i);
  sequence.mutableAt(2).value = 20;
  EXPECT_EQ(sequence.begin(), storage);
  EXPECT_EQ(sequence[2].value, 20);
}

TEST_F(SequenceTest, ResetSharedAndUnshared) {
  QSKSequence<Counted> original = numbers(4);
  QSKSequence<Counted> copy = original;
  copy.reset();
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(original.length(), 4u);
  // Resetting one of two holders only gives up its share, so the elements die with the second
  // reset.
  EXPECT_EQ(Counted::live, 4);
  original.reset();
  EXPECT_TRUE(original.empty());
  EXPECT_EQ(Counted::live, 0);
}

TEST_F(SequenceTest, AppendingOwnElementWhileGrowing) {
  // Strings on the heap make a read from a moved or freed element likely to show, which small
  // numbers might hide.
  QSKSequence<std::string> texts;
  texts.reserve(4);
  for (int i = 0; i < 4; ++i)
    texts.append("a long text that lives on the heap " + std::to_string(i));
  texts.append(texts[0]);  // full: the element is read before its block moves
  texts.append(texts[4]);
  ASSERT_EQ(texts.length(), 6u);
  EXPECT_EQ(texts[4], "a long text that lives on the heap 0");
  EXPECT_EQ(texts[5], texts[0]);
}

TEST_F(SequenceTest, SetLength) {
  QSKSequence<Counted> sequence = numbers(2);
  sequence.setLength(5);
  ASSERT_EQ(sequence.length(), 5u);
  EXPECT_EQ(sequence[1].value, 1);
  EXPECT_EQ(sequence[4].value, -1);
  EXPECT_EQ(Counted::live, 5);

  const QSKSequence<Counted> copy = sequence;
  sequence.setLength(1);
  EXPECT_EQ(sequence.length(), 1u);
  EXPECT_EQ(copy.length(), 5u);
  // Shrinking must not touch the shared elements: the copy keeps its 5 and the sequence has 1 of
  // its own.
  EXPECT_EQ(Counted::live, 6);

  sequence.setLength(0);
  EXPECT_TRUE(sequence.empty());
  EXPECT_EQ(Counted::live, 5);
}

// Default construction fails once `budget` constructions have been made.
struct Fragile {
  static inline int budget = 0;
  Counted counted;

  Fragile() {
    // By now `counted` is constructed. Throwing from the body destroys it again, so the failed
    // element leaves no trace in the live count.
    if (budget-- == 0) throw std::runtime_error("no more");
  }
};

TEST_F(SequenceTest, SetLengthKeepsAValidLengthWhenConstructionThrows) {
  QSKSequence<Fragile> sequence;
  // Three constructions succeed while the budget falls from 3 to 0, and the fourth throws. The
  // sequence must then report the 3 finished elements, or it would later destroy ones that never
  // existed.
  Fragile::budget = 3;
  EXPECT_THROW(sequence.setLength(5), std::runtime_error);
  EXPECT_EQ(sequence.length(), 3u);
  EXPECT_EQ(Counted::live, 3);
}

TEST_F(SequenceTest, ElementsOfTheLastHolderAreDestroyed) {
  {
    QSKSequence<Counted> a = numbers(100);
    QSKSequence<Counted> b = a;
    QSKSequence<Counted> c = std::move(b);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is what is checked
    EXPECT_TRUE(b.empty());
    b = c;
    // All three sequences hold the same 100 elements, so copying and moving created none.
    EXPECT_EQ(Counted::live, 100);
  }
  EXPECT_EQ(Counted::live, 0);
}

}  // namespace
