/*
 * Checks results and the message tables they are rendered through. The first tests watch the
 * shared parameter block by comparing addresses of its strings, and the later ones compare
 * rendered texts. Tables live in a process-wide registry, so the table names used here must not
 * clash with those of other tests.
 */
#include "qsk/result.h"

#include <gtest/gtest.h>

#include "qsk/message_tables.h"

namespace {

using QSK::Messages::formatMessage_22_9;
using QSK::Messages::registerMessageTable_22_9;

// The texts cover the placeholder rules: 10 has a literal percent sign, 11 asks for a third
// parameter, and 12 holds percent signs that must stay as they are.
std::uint32_t testTable() {
  static const std::uint32_t id = registerMessageTable_22_9(
      "KernelResultTestErrors",
      {{10, "Value %1 of %2 is 100%% wrong"}, {11, "only %3 here"}, {12, "odd %5, %x and %"}});
  return id;
}

QSKResult_22_9 withParams(std::int32_t code, std::uint32_t table,
                          std::initializer_list<const char*> params) {
  QSKResult_22_9 result(code, table, code);
  for (const char* param : params) result.addParam(param);
  return result;
}

TEST(Result, PlainSuccessHasNoData) {
  const QSKResult_22_9 success;
  EXPECT_TRUE(success.ok());
  EXPECT_EQ(success.tableId(), QSK::Messages::kNoTable);
  EXPECT_EQ(success.code(), 0);
  EXPECT_EQ(success.paramCount(), 0);
  EXPECT_EQ(success.toString(0, 1), "success");
  // Status 0 is success whatever the table and code.
  EXPECT_EQ(QSKResult_22_9(0, testTable(), 10).tableId(), QSK::Messages::kNoTable);
}

TEST(Result, ParametersStopAtFour) {
  // Table 3 need not exist, because nothing here renders the result.
  const QSKResult_22_9 result = withParams(7, 3, {"a", "b", "c", "d", "e"});
  ASSERT_EQ(result.paramCount(), 4);
  EXPECT_EQ(result.param(3), "d");
}

TEST(Result, CopiesShareAndAWriterDetaches) {
  QSKResult_22_9 original = withParams(7, 3, {"a"});
  QSKResult_22_9 copy = original;
  // Equal addresses prove that both results read the same block, not just equal text.
  EXPECT_EQ(&copy.param(0), &original.param(0));
  // Two results hold the block, so the writer first gets its own copy and the original keeps one
  // parameter.
  copy.addParam("b");
  EXPECT_EQ(copy.paramCount(), 2);
  EXPECT_EQ(original.paramCount(), 1);
  EXPECT_EQ(original.param(0), "a");

  // Unshared, the block is written in place.
  const std::string* before = &copy.param(0);
  copy.addParam("c");
  EXPECT_EQ(&copy.param(0), before);

  // Moving takes the block along and leaves status 0 behind, so the source reads as a success.
  QSKResult_22_9 moved = std::move(copy);
  // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is what is checked
  EXPECT_TRUE(copy.ok());
  EXPECT_EQ(moved.paramCount(), 3);
  moved = original;
  EXPECT_EQ(&moved.param(0), &original.param(0));
}

TEST(Result, DataReferencesBalance) {
  QSKResult_22_9 result = withParams(7, 3, {"a"});
  // The count goes from 1 to 2 and back to 1, so the block and its parameter survive.
  result.addDataReference();
  result.releaseDataReference();
  EXPECT_EQ(result.paramCount(), 1);
  // The sole holder giving its reference up frees the block.
  result.releaseDataReference();
  // The block is gone but the status is stored outside it, so the result remains a failure without
  // parameters. The destructor then finds no block to release.
  EXPECT_EQ(result.paramCount(), 0);
  EXPECT_EQ(result.status(), 7);
}

// Covers both the rendered text and the fallbacks. A missing parameter expands to nothing, which
// leaves two spaces in "only  here", and an unknown table has no name to show even when the code
// is requested.
TEST(Result, TextForms) {
  const std::uint32_t table = testTable();
  static const struct {
    const char* name;
    QSKResult_22_9 result;
    std::int32_t withCode;
    const char* text;
  } cases[] = {
      {"text with code", withParams(10, table, {"a", "b"}), 1,
       "KernelResultTestErrors(10): Value a of b is 100% wrong"},
      {"text alone", withParams(10, table, {"a", "b"}), 0, "Value a of b is 100% wrong"},
      {"missing parameter", withParams(11, table, {"a"}), 0, "only  here"},
      {"unknown code, with code", withParams(99, table, {"a", "b"}), 1,
       "KernelResultTestErrors(99) [a, b]"},
      {"unknown code", withParams(99, table, {"a", "b"}), 0, "error 99 [a, b]"},
      {"unknown table", withParams(5, 12345, {}), 1, "error 5"},
      {"unknown table, parameters", withParams(5, QSK::Messages::kNoTable, {"x"}), 1,
       "error 5 [x]"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result.toString(0, c.withCode), c.text) << c.name;
}

TEST(MessageTables, PlaceholdersAndRegistration) {
  const std::uint32_t table = testTable();
  // %5 lies outside %1 to %4, %x is no placeholder, and the last percent sign has nothing after
  // it.
  EXPECT_EQ(formatMessage_22_9(table, 12, {"a"}), "odd %5, %x and %");
  EXPECT_EQ(formatMessage_22_9(table, 13, {}), std::nullopt);
  EXPECT_EQ(QSK::Messages::messageTableName_22_9(table), "KernelResultTestErrors");
  EXPECT_EQ(QSK::Messages::findMessageTable_22_9("KernelResultTestErrors"), table);
  EXPECT_EQ(QSK::Messages::findMessageTable_22_9("NoSuchTable"), std::nullopt);

  const std::uint32_t other = registerMessageTable_22_9("KernelResultTestReplaced", {{1, "old"}});
  EXPECT_NE(other, table);
  // Registering a known name replaces its texts but keeps its identifier, so results that already
  // carry the identifier render with the new text.
  EXPECT_EQ(registerMessageTable_22_9("KernelResultTestReplaced", {{1, "new"}}), other);
  EXPECT_EQ(formatMessage_22_9(other, 1, {}), "new");
}

}  // namespace
