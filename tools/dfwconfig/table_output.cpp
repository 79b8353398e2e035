#include "tools/dfwconfig/table_output.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "tools/dfwconfig/record_fields.h"

namespace QSK::Tools::DfwConfig {
namespace {

constexpr std::string_view kIndent = "  ";
constexpr std::string_view kGap = "  ";

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

std::string_view shortEscape(unsigned char c) {
  switch (c) {
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    default:
      return {};
  }
}

// Columns on a terminal: one per UTF-8 sequence, escapes as written.
std::size_t displayWidth(std::string_view text) {
  std::size_t width = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (isControl(c)) {
      width += shortEscape(c).empty() ? 4 : 2;
    } else if ((c & 0xC0) != 0x80) {
      ++width;
    }
  }
  return width;
}

void writeEscaped(std::ostream& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t plainFrom = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!isControl(c)) continue;
    out << text.substr(plainFrom, i - plainFrom);
    const std::string_view escape = shortEscape(c);
    if (escape.empty()) {
      const char hex[] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
      out.write(hex, sizeof hex);
    } else {
      out << escape;
    }
    plainFrom = i + 1;
  }
  out << text.substr(plainFrom);
}

template <typename Value>
constexpr bool kIsNumber = std::is_same_v<Value, std::int32_t>;

// Calls use(text) with the cell text of one field value.
template <typename Value, typename Use>
void withCellText(const Value& value, Use&& use) {
  if constexpr (std::is_same_v<Value, bool>) {
    use(std::string_view(value ? "true" : "false"));
  } else if constexpr (kIsNumber<Value>) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    use(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
  } else {
    use(std::string_view(value));
  }
}

struct Column {
  const char* name;
  std::size_t width;
  bool number;
  // The first column (it names the record), numbers and flags always; other
  // texts when one is not empty.
  bool shown;
};

struct Layout {
  std::vector<Column> columns;
  std::size_t lastShown = 0;
};

// Writes one row cell by cell, in field order, skipping the hidden columns.
// Blanks are held back until text follows them, so no line ends in blanks.
class RowWriter {
 public:
  RowWriter(std::ostream& out, const Layout& layout) : out_(out), layout_(layout) {}

  void cell(std::string_view text) {
    const std::size_t at = index_++;
    const Column& column = layout_.columns[at];
    if (!column.shown) return;
    blanks_ += at == 0 ? kIndent.size() : kGap.size();
    const std::size_t padding = column.width - displayWidth(text);
    if (column.number) blanks_ += padding;
    if (!text.empty()) {
      for (; blanks_ > 0; --blanks_) out_.put(' ');
      writeEscaped(out_, text);
    }
    if (at == layout_.lastShown) {
      out_ << '\n';
    } else if (!column.number) {
      blanks_ += padding;
    }
  }

 private:
  std::ostream& out_;
  const Layout& layout_;
  std::size_t index_ = 0;
  std::size_t blanks_ = 0;
};

// REQUIRES: !records.empty().
template <typename Record>
Layout layOut(const QSKSequence<Record>& records) {
  Layout layout;
  visitFields(records[0], [&](const char*, const char* name, const auto& value) {
    using Value = std::decay_t<decltype(value)>;
    layout.columns.push_back({name, displayWidth(name), kIsNumber<Value>,
                              layout.columns.empty() || !std::is_same_v<Value, std::string>});
  });
  for (const Record& record : records) {
    std::size_t i = 0;
    visitFields(record, [&](const char*, const char*, const auto& value) {
      Column& column = layout.columns[i++];
      withCellText(value, [&](std::string_view text) {
        column.width = std::max(column.width, displayWidth(text));
        column.shown = column.shown || !text.empty();
      });
    });
  }
  const auto lastShown = std::find_if(layout.columns.rbegin(), layout.columns.rend(),
                                      [](const Column& column) { return column.shown; });
  layout.lastShown = static_cast<std::size_t>(layout.columns.rend() - lastShown) - 1;
  return layout;
}

template <typename Record>
void writeRecords(std::ostream& out, const QSKSequence<Record>& records) {
  if (records.empty()) return;
  const Layout layout = layOut(records);
  RowWriter header(out, layout);
  for (const Column& column : layout.columns) header.cell(column.name);
  for (const Record& record : records) {
    RowWriter row(out, layout);
    visitFields(record, [&](const char*, const char*, const auto& value) {
      withCellText(value, [&](std::string_view text) { row.cell(text); });
    });
  }
}

}  // namespace

void writeSummaryLine(std::ostream& out, const ReadOutcome& outcome) {
  out << outcome.operation->name << kGap
      << (outcome.file.empty() ? std::string_view("(no file)") : std::string_view(outcome.file))
      << kGap << outcome.recordCount() << " records" << kGap
      << (outcome.result.ok() ? std::string("ok") : outcome.result.toString(0, 1)) << '\n';
}

void writeTable(std::ostream& out, const ReadOutcome& outcome) {
  writeSummaryLine(out, outcome);
  std::visit([&](const auto& records) { writeRecords(out, records); }, outcome.records);
}

void writeInfoLines(std::ostream& out,
                    const std::vector<std::pair<std::string, std::string>>& entries) {
  for (const auto& [key, value] : entries) out << key << ": " << value << '\n';
}

}  // namespace QSK::Tools::DfwConfig
