/*
 * Checks how the reader builds results and how its one-time initialisation behaves when the
 * message dispatcher answers, refuses for a while, lacks an interface or cannot load the table.
 * The fixture supplies the readers and lets a test count or replace what the dispatcher's service
 * name yields. Some tests drive initialisation through read_ncc, while others call it directly
 * through the friend accessor and then look at private state. Fakes live on the test's stack, so a
 * reader that uses one is confined to an inner scope and is gone before the references are
 * counted.
 */
#include "framework/remoting/dfw/config/dfwconfigreader.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "framework/remoting/dfw/config/testing/fake_configuration.h"
#include "framework/remoting/dfw/config/testing/reader_fixture.h"
#include "qsk/message_tables.h"
#include "qsk/services/messages.h"

namespace QSK::Framework::Remoting {
namespace {

using Access = DfwConfigReaderTestAccess;
using QSK::Testing::FakeObject;
using QSK::Testing::ReaderFixture;
using QSK::Testing::refusal;

// Must match the service name that load_message_table requests; otherwise the request counts and
// the fakes would not come into play.
constexpr const char* kDispatcher = "QSK.Framework.MessageDispatcher";

// Collects the parameters in order, so one vector comparison catches a wrong count as well as a
// wrong text.
std::vector<std::string> params(const QSKResult_22_9& result) {
  std::vector<std::string> texts;
  for (int i = 0; i < result.paramCount(); ++i) texts.push_back(result.param(i));
  return texts;
}

TEST(MakeResultTest, TheFirstEmptyTextEndsTheParameters) {
  // make_result stops at the first empty text instead of skipping it: {"a", "", "c", "d"} adds
  // "a", breaks at the second text and drops "c" and "d".
  static const struct {
    const char* name;
    std::array<const char*, 4> texts;
    std::vector<std::string> params;
  } cases[] = {
      {"all four", {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
      {"empty second", {"a", "", "c", "d"}, {"a"}},
      {"empty first", {"", "b", "c", "d"}, {}},
      {"empty fourth", {"a", "b", "c", ""}, {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    const QSKResult_22_9 result =
        Access::make_result(0x1234, kFileNotFound, c.texts[0], c.texts[1], c.texts[2], c.texts[3]);
    // make_result passes the code to the result twice, so status and code must both carry it.
    EXPECT_EQ(result.status(), kFileNotFound) << c.name;
    EXPECT_EQ(result.code(), kFileNotFound) << c.name;
    EXPECT_EQ(result.tableId(), 0x1234u) << c.name;
    EXPECT_EQ(params(result), c.params) << c.name;
  }
}

using ReaderCoreTest = ReaderFixture;

TEST_F(ReaderCoreTest, ANewReaderIsUninitialisedAndHasNoTable) {
  ReaderHandle reader = makeReader();
  EXPECT_FALSE(Access::initialized(object(reader)));
  EXPECT_EQ(Access::message_table_id(object(reader)), 0xFFFFFFFFu);
  EXPECT_TRUE(Access::config_name(object(reader)).empty());
  EXPECT_FALSE(Access::holds_config_manager(object(reader)));
  // The one live object is the reader itself, which shows that construction acquired nothing else.
  EXPECT_EQ(access().liveObjects(), 1);
}

TEST_F(ReaderCoreTest, InitialisesOnceAndLoadsTheMessageTable) {
  const auto dispatcher = interpose(kDispatcher, 0);
  ReaderHandle reader = makeReader();
  QSKSequence<NodeClassInfo> records;
  icu::UnicodeString name;
  EXPECT_TRUE(reader->read_ncc(name, records).ok());
  EXPECT_TRUE(reader->read_ncc(name, records).ok());
  // Two reads but one request: the second finds initialized set and returns the stored outcome.
  EXPECT_EQ(dispatcher->requests, 1);
  EXPECT_TRUE(Access::initialized(object(reader)));

  const auto table = QSK::Messages::findMessageTable_22_9(kMessageTableName);
  ASSERT_TRUE(table.has_value()) << "the message table was not loaded";
  EXPECT_EQ(Access::message_table_id(object(reader)), *table);
  // Results then carry the table and render with it.
  icu::UnicodeString missing_name(u"no-such.xml");
  // A name that resolves to no existing file gives 102, a convenient failure for seeing the loaded
  // table's identifier in a result.
  const QSKResult_22_9 missing = reader->read_ncc(missing_name, records);
  EXPECT_EQ(missing.tableId(), *table);
  EXPECT_NE(missing.toString(0, 1).find("DfwConfigReaderErrors(102)"), std::string::npos)
      << missing.toString(0, 1);
}

TEST_F(ReaderCoreTest, AnUnavailableDispatcherFailsEachReadUntilItComes) {
  const auto dispatcher = interpose(kDispatcher, 2);
  ReaderHandle reader = makeReader();
  for (int attempt = 1; attempt <= 2; ++attempt) {
    // Fresh for each attempt, since reads append; a shared sequence would grow past the 3 expected
    // below.
    QSKSequence<NodeClassInfo> records;
    icu::UnicodeString name;
    const QSKResult_22_9 result = reader->read_ncc(name, records);
    EXPECT_EQ(result.status(), kInitializationFailed) << attempt;
    EXPECT_EQ(result.code(), kInitializationFailed) << attempt;
    EXPECT_EQ(result.paramCount(), 0) << attempt;
    // The refusal comes before any table load, so the identifier keeps its initial value and the
    // error carries it.
    EXPECT_EQ(result.tableId(), 0xFFFFFFFFu) << attempt;
    EXPECT_EQ(records.length(), 3u) << "the built-in records come first, " << attempt;
    EXPECT_EQ(dispatcher->requests, attempt);
    EXPECT_FALSE(Access::initialized(object(reader)));
  }
  QSKSequence<NodeClassInfo> records;
  icu::UnicodeString name;
  EXPECT_TRUE(reader->read_ncc(name, records).ok());
  EXPECT_TRUE(reader->read_ncc(name, records).ok());
  // Two refused requests plus the successful third; the fourth read adds none because success is
  // remembered, whereas failure is not.
  EXPECT_EQ(dispatcher->requests, 3);
  EXPECT_TRUE(Access::initialized(object(reader)));
}

// A dispatcher without the table-manager view: the narrowing raises inside
// the initialisation, which turns it into code 100 and holds no reference.
class DispatcherOnly final : public FakeObject<QSKIMessageDispatcherInterface> {
 public:
  std::string formatResult(const QSKResult_22_9&) override { return {}; }
};

// Answers both views; its table load fails and leaves `leave` (if any).
class FailingTables final
    : public FakeObject<QSKIMessageDispatcherInterface, QSKIMsgTableManagerInterface> {
 public:
  std::string formatResult(const QSKResult_22_9&) override { return {}; }
  QSKResult_22_9 loadMessageTable(const icu::UnicodeString& name, std::uint32_t& id) override {
    requested = QSK::Testing::utf8(name);
    // Written before the refusal is returned, so a failed load can still change the reader's
    // identifier, which is passed by reference.
    if (leave) id = *leave;
    return refusal("loadMessageTable");
  }
  std::optional<std::uint32_t> leave;
  std::string requested;
};

TEST_F(ReaderCoreTest, ADispatcherWithoutTablesFailsTheInitialisation) {
  DispatcherOnly fake;
  serve(kDispatcher, fake);
  {
    ReaderHandle reader = makeReader();
    const QSKResult_22_9 result = Access::initialize(object(reader));
    EXPECT_EQ(result.status(), kInitializationFailed);
    EXPECT_FALSE(Access::initialized(object(reader)));
  }
  // Counted after the reader is destroyed, so a reference kept by either the failed narrowing or
  // the reader would show here.
  EXPECT_EQ(fake.references(), 0);
}

TEST_F(ReaderCoreTest, ATableThatCannotBeLoadedDoesNotFailTheInitialisation) {
  // Initialisation ignores the load's result, so both cases succeed. With nothing written the
  // identifier stays 0xFFFFFFFF; with 77 written, later errors carry 77 although the load was
  // refused.
  static const struct {
    const char* name;
    std::optional<std::uint32_t> leave;
    std::uint32_t expected;
  } cases[] = {
      {"manager writes nothing", std::nullopt, 0xFFFFFFFFu},
      {"manager writes an identifier", 77u, 77u},
  };
  for (const auto& c : cases) {
    FailingTables fake;
    fake.leave = c.leave;
    serve(kDispatcher, fake);
    {
      ReaderHandle reader = makeReader();
      EXPECT_TRUE(Access::initialize(object(reader)).ok()) << c.name;
      EXPECT_TRUE(Access::initialized(object(reader))) << c.name;
      EXPECT_EQ(fake.requested, kMessageTableName) << c.name;
      EXPECT_EQ(Access::message_table_id(object(reader)), c.expected) << c.name;
      // error() reads the stored identifier at the time of the call, so this shows what later
      // failures will carry.
      EXPECT_EQ(Access::error(object(reader), kFileNotFound).tableId(), c.expected) << c.name;
    }
    EXPECT_EQ(fake.references(), 0) << c.name;
  }
}

}  // namespace
}  // namespace QSK::Framework::Remoting
