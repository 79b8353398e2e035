// "QSK.Framework.MessageDispatcher": message table files, their search and
// the product's own table.
#include <string>
#include <vector>

#include "qsk/message_tables.h"
#include "qsk/services/messages.h"
#include "testing/services_fixture.h"

namespace QSK::Services::detail {
namespace {

using QSK::Framework::QSKIMessageDispatcherInterface;
using QSK::Framework::QSKIMsgTableManagerInterface;

// Writes small table files into the fixture's directories, loads them through the service and
// checks the rendered texts, the refusals and the untouched identifier. A second fixture points
// the service at the product's own message directory and checks that table code by code. Both set
// their directories in the constructor, ahead of SetUp, which obtains the service.
class MessageDispatcherTest : public ServicesTest {
 protected:
  MessageDispatcherTest() {
    // The empty entry in the middle must be passed over: the search still reaches "second", and
    // the entry does not show in the list of searched directories.
    options_.messageDirectories = {dir_.makeDir("first"), "", dir_.makeDir("second"),
                                   dir_.makeDir("third")};
  }
  void SetUp() override {
    ServicesTest::SetUp();
    tables_ = service<QSKIMsgTableManagerInterface>("QSK.Framework.MessageDispatcher");
    ASSERT_NE(tables_.get(), nullptr);
  }

  QSKResult_22_9 loadTable(const std::string& name, std::uint32_t& id) {
    return tables_->loadMessageTable(u(name), id);
  }

  QSKSmartPointer<QSKIMsgTableManagerInterface> tables_;
};

// "first" lacks the file, so the search has to move on; "second" and "third" both hold it, and the
// text tells which one was taken.
TEST_F(MessageDispatcherTest, FirstDirectoryHoldingTheTableWins) {
  dir_.write("second/Search.msg", "# the one found\n1 second %1\n");
  dir_.write("third/Search.msg", "1 third %1\n");
  std::uint32_t id = 0;
  ASSERT_TRUE(loadTable("Search", id).ok());
  QSKResult_22_9 result(1, id, 1);
  result.addParam("x");
  EXPECT_EQ(result.toString(0, 1), "Search(1): second x");
  QSKSmartPointer<QSKIMessageDispatcherInterface> dispatcher;
  // The same object answers both interfaces, so the dispatcher view is obtained from the handle
  // already held.
  dispatcher.assignInterface(tables_.get(), true);
  EXPECT_EQ(dispatcher->formatResult(result), "second x");
}

TEST_F(MessageDispatcherTest, FormatAllowsCommentsBlankLinesAndCrLf) {
  // Three lines are skipped: the comment, the one holding only CR LF and the one of blanks. Code
  // 100 keeps the blank before its '\r', hence "A p " below, and code 7 shows that a tab separates
  // as well as a space.
  dir_.write("first/Format.msg", "# comment\r\n\r\n   \n100 A %1 \r\n7\tB\n");
  std::uint32_t id = 0;
  ASSERT_TRUE(loadTable("Format", id).ok());
  EXPECT_EQ(QSK::Messages::formatMessage_22_9(id, 100, {"p"}), "A p ");
  EXPECT_EQ(QSK::Messages::formatMessage_22_9(id, 7, {}), "B");
  EXPECT_FALSE(QSK::Messages::formatMessage_22_9(id, 1, {}).has_value());
}

TEST_F(MessageDispatcherTest, RefusalsLeaveTheIdentifierAlone) {
  // A directory named like a table file is not missing, so the search stops at it and the read
  // fails; "second" and "third" are not tried.
  dir_.makeDir("first/Dir.msg");
  const std::string directories =
      dir_.file("first") + ", " + dir_.file("second") + ", " + dir_.file("third");
  const struct {
    const char* table;
    std::string text;
  } cases[] = {
      {"Missing", "message table \"Missing\" not found in: " + directories},
      {"Dir", "message table " + dir_.file("first/Dir.msg") + ": is a directory"},
      {"", "\"\" is not a message table name"},
      {"../first/Dir", "\"../first/Dir\" is not a message table name"},
      {"a\\b", "\"a\\b\" is not a message table name"},
  };
  for (const auto& c : cases) {
    // An arbitrary value that must survive: the identifier is written only after a table has been
    // registered.
    std::uint32_t id = 12345;
    const QSKResult_22_9 result = loadTable(c.table, id);
    EXPECT_EQ(result.toString(0, 0), c.text) << c.table;
    EXPECT_EQ(id, 12345u) << c.table;
  }
}

TEST_F(MessageDispatcherTest, MalformedLinesFailTheLoad) {
  // "7 \r\n" and "7\n" fail differently. Without its '\r' the first still has a blank after the
  // code, so only the text is lacking; the second ends right at the code and does not have the
  // form of a line at all.
  static const struct {
    const char* name;
    const char* content;
    const char* expected;  // "<line>: <problem>"
  } cases[] = {
      {"text without code", "1 ok\nno code\n", "2: expected \"<code> <text>\""},
      {"code without text", "# c\n\n7 \r\n", "3: code 7 has no text"},
      {"code alone", "7\n", "1: expected \"<code> <text>\""},
      {"code glued to text", "7x y\n", "1: expected \"<code> <text>\""},
      {"negative code", "-1 x\n", "1: expected \"<code> <text>\""},
      {"indented code", " 1 x\n", "1: expected \"<code> <text>\""},
      {"code out of range", "99999999999 x\n", "1: the code is out of range"},
      {"code given twice", "1 a\n2 b\n1 c\n", "3: code 1 is given twice"},
  };
  for (const auto& c : cases) {
    // Each case writes the same file, so these results also depend on every load reading the file
    // afresh.
    const std::string path = dir_.write("first/Bad.msg", c.content);
    std::uint32_t id = 12345;
    const QSKResult_22_9 result = loadTable("Bad", id);
    EXPECT_EQ(result.toString(0, 0), "message table " + path + ":" + c.expected) << c.name;
    EXPECT_EQ(id, 12345u) << c.name;
  }
}

class ProductMessageTableTest : public ServicesTest {
 protected:
  ProductMessageTableTest() { options_.messageDirectories = {QSK_DATA_MESSAGE_DIR}; }
};

TEST_F(ProductMessageTableTest, EveryCodeRendersItsParameters) {
  auto tables = service<QSKIMsgTableManagerInterface>("QSK.Framework.MessageDispatcher");
  std::uint32_t id = QSK::Messages::kNoTable;
  ASSERT_TRUE(tables->loadMessageTable(u("DfwConfigReaderErrors"), id).ok());
  // `params` is the number of parameters the text uses, starting at %1 without gaps.
  static const struct {
    std::int32_t code;
    int params;
  } cases[] = {{100, 0}, {102, 1}, {105, 2}, {106, 3}, {107, 1},
               {108, 2}, {110, 2}, {111, 2}, {112, 2}, {113, 0}};
  // One marker more than the largest count, 3, so a text that uses an extra parameter is noticed.
  const std::vector<std::string> markers{"<p1>", "<p2>", "<p3>", "<p4>"};
  for (const auto& c : cases) {
    const auto text = QSK::Messages::formatMessage_22_9(id, c.code, markers);
    ASSERT_TRUE(text.has_value()) << c.code;
    for (int p = 0; p < 4; ++p) {
      // Checks both directions: for code 105 with 2 parameters, "<p1>" and "<p2>" must appear and
      // "<p3>" and "<p4>" must not.
      EXPECT_EQ(text->find(markers[p]) != std::string::npos, p < c.params)
          << c.code << ": " << *text;
    }
  }
  // Gaps in the code sequence must stay without a text; a code added there has to move from this
  // list to the cases above.
  for (const std::int32_t unused : {101, 103, 104, 109}) {
    EXPECT_FALSE(QSK::Messages::formatMessage_22_9(id, unused, {}).has_value()) << unused;
  }
  QSKResult_22_9 missing(102, id, 102);
  missing.addParam("/etc/qsk/DSC.xml");
  EXPECT_EQ(missing.toString(0, 1),
            "DfwConfigReaderErrors(102): Configuration file \"/etc/qsk/DSC.xml\" does not exist.");
}

}  // namespace
}  // namespace QSK::Services::detail
