// The configuration content's own hash index, and integer texts.
#include "configuration_content.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace QSK::Services::detail {
namespace {

using Content = ConfigurationContent;

// Names that differ from each other in one character, in length only, or
// nowhere but at their end; enough of them to grow the index many times.
std::vector<std::string> manyNames(std::size_t count) {
  std::vector<std::string> names{"", "a", "a.", ".a", "aa"};
  for (std::size_t i = 0; names.size() < count; ++i) {
    names.push_back("configuration.entry." + std::to_string(i));
  }
  return names;
}

TEST(ConfigurationContentTest, TheIndexFindsEveryNameAndNoOtherWhileItGrows) {
  const std::vector<std::string> names = manyNames(20000);
  static const struct {
    const char* name;
    std::size_t reserved;
  } cases[] = {{"grown from empty", 0}, {"reserved too small", 100}, {"reserved", 20000}};
  for (const auto& c : cases) {
    Content content;
    if (c.reserved > 0) content.reserve(c.reserved);
    for (std::size_t i = 0; i < names.size(); ++i) {
      bool created = false;
      ASSERT_EQ(content.findOrAdd(names[i], QSK::Framework::kConfigTypeString, created), i)
          << c.name << ": " << names[i];
      ASSERT_TRUE(created) << c.name << ": " << names[i];
    }
    ASSERT_EQ(content.entries().size(), names.size()) << c.name;
    for (std::size_t i = 0; i < names.size(); ++i) {
      ASSERT_EQ(content.find(names[i]), i) << c.name << ": " << names[i];
      ASSERT_EQ(Content::nameOf(content.entry(i)), names[i]) << c.name;
      bool created = true;
      ASSERT_EQ(content.findOrAdd(names[i], QSK::Framework::kConfigTypeInt64, created), i)
          << c.name;
      ASSERT_FALSE(created) << c.name;
      // The entry keeps the type it was made with.
      ASSERT_EQ(content.entry(i).type, QSK::Framework::kConfigTypeString) << c.name;
    }
    for (const std::string& absent :
         {std::string("b"), std::string("a.."), std::string("configuration.entry."),
          std::string("configuration.entry.19995x"), std::string("configuration.entry.00"),
          std::string("Configuration.entry.1")}) {
      EXPECT_EQ(content.find(absent), Content::kNone) << c.name << ": " << absent;
    }
    EXPECT_EQ(content.entries().size(), names.size()) << c.name << ": find adds nothing";
  }
}

TEST(ConfigurationContentTest, AHintNeverChangesTheAnswer) {
  Content content;
  bool created = false;
  for (const char* name : {"x.a", "x.b", "x.c", "y"}) {
    content.findOrAdd(name, QSK::Framework::kConfigTypeString, created);
  }
  static const struct {
    const char* name;
    std::size_t near;
  } hints[] = {{"none", Content::kNone},  {"the entry itself", 1}, {"the one before", 0},
               {"the one behind", 2},     {"the last", 3},         {"past the end", 4},
               {"far past the end", 1000}};
  for (const auto& hint : hints) {
    EXPECT_EQ(content.find("x.b", hint.near), 1u) << hint.name;
    EXPECT_EQ(content.find("x.a", hint.near), 0u) << hint.name;
    EXPECT_EQ(content.find("y", hint.near), 3u) << hint.name;
    EXPECT_EQ(content.find("x", hint.near), Content::kNone) << hint.name;
  }
}

TEST(ConfigurationContentTest, NamesStayInPlaceAsTheStoreFills) {
  Content content;
  bool created = false;
  const std::string first = "first";
  const std::size_t index = content.findOrAdd(first, QSK::Framework::kConfigTypeString, created);
  const char* stored = content.entry(index).name;
  // A name longer than a block of the store, then enough short ones to fill
  // several blocks.
  const std::string longName(std::size_t{200} * 1024, 'n');
  content.findOrAdd(longName, QSK::Framework::kConfigTypeString, created);
  for (const std::string& name : manyNames(30000)) {
    content.findOrAdd(name, QSK::Framework::kConfigTypeString, created);
  }
  EXPECT_EQ(content.entry(index).name, stored);
  EXPECT_EQ(Content::nameOf(content.entry(index)), first);
  EXPECT_EQ(content.find(longName), 1u);
  EXPECT_EQ(content.find(first), index);
}

TEST(ConfigurationContentTest, ValuesKeepTheirEntryAndDocumentOrder) {
  Content content;
  bool created = false;
  const std::size_t list = content.findOrAdd("l", QSK::Framework::kConfigTypeString, created);
  const std::size_t single = content.findOrAdd("s", QSK::Framework::kConfigTypeString, created);
  const std::size_t none = content.findOrAdd("n", QSK::Framework::kConfigTypeString, created);
  const auto add = [&](std::size_t entry, const std::string& text) {
    const std::size_t start = content.valueText().size();
    content.valueText() += text;
    content.addValue(entry, start);
  };
  add(list, "1");
  add(single, "only");
  add(list, "");
  const std::size_t discarded = content.valueText().size();
  content.valueText() += "taken back";
  content.discardValue(discarded);
  add(list, "3");

  std::vector<std::string> values;
  content.forEachValue(content.entry(list), [&](std::string_view v) { values.emplace_back(v); });
  EXPECT_EQ(values, (std::vector<std::string>{"1", "", "3"}));
  EXPECT_TRUE(content.entry(list).isList());
  EXPECT_EQ(content.firstValue(content.entry(list)), "1");
  EXPECT_FALSE(content.entry(single).isList());
  EXPECT_EQ(content.firstValue(content.entry(single)), "only");
  EXPECT_EQ(content.entry(none).valueCount, 0u);
  EXPECT_EQ(content.firstValue(content.entry(none)), "");
}

TEST(ConfigurationContentTest, IntegerTexts) {
  static const struct {
    const char* text;
    IntegerText kind;
    std::int64_t value;
  } cases[] = {
      {"0", IntegerText::kValid, 0},
      {"42", IntegerText::kValid, 42},
      {"-7", IntegerText::kValid, -7},
      {"+7", IntegerText::kValid, 7},
      {" \t\r\n12\n ", IntegerText::kValid, 12},
      {"007", IntegerText::kValid, 7},
      {"9223372036854775807", IntegerText::kValid, INT64_MAX},
      {"-9223372036854775808", IntegerText::kValid, INT64_MIN},
      {"9223372036854775808", IntegerText::kOutOfRange, 0},
      {"-9223372036854775809", IntegerText::kOutOfRange, 0},
      {"", IntegerText::kNotInteger, 0},
      {"  ", IntegerText::kNotInteger, 0},
      {"+", IntegerText::kNotInteger, 0},
      {"-", IntegerText::kNotInteger, 0},
      {"+-1", IntegerText::kNotInteger, 0},
      {"--1", IntegerText::kNotInteger, 0},
      {"1 2", IntegerText::kNotInteger, 0},
      {"12a", IntegerText::kNotInteger, 0},
      {"0x10", IntegerText::kNotInteger, 0},
      {"1.0", IntegerText::kNotInteger, 0},
      {"\xC2\xA0"
       "1",
       IntegerText::kNotInteger, 0},  // no-break space is no XML blank
      {"\v1", IntegerText::kNotInteger, 0},
  };
  for (const auto& c : cases) {
    std::int64_t value = 99;
    EXPECT_EQ(parseInteger(c.text, value), c.kind) << "[" << c.text << "]";
    EXPECT_EQ(value, c.kind == IntegerText::kValid ? c.value : 99) << "[" << c.text << "]";
  }
}

}  // namespace
}  // namespace QSK::Services::detail
