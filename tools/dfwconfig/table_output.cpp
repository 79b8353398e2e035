/*
 * Prints an outcome as a summary line and, if it has records, an aligned table. The table takes
 * two passes over the records: layOut measures the cells and decides which columns are shown, then
 * a RowWriter per line writes the header and the rows. Both passes get their cells from
 * visitFields and withCellText, so the positions and texts that were measured are those that are
 * written. Widths are taken of the escaped form, because writeEscaped puts out that form.
 */
#include "tools/dfwconfig/table_output.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "tools/dfwconfig/check_directory.h"
#include "tools/dfwconfig/record_fields.h"
#include "tools/dfwconfig/text_escape.h"

namespace QSK::Tools::DfwConfig {
namespace {

constexpr std::string_view kIndent = "  ";
constexpr std::string_view kGap = "  ";

void writeEscaped(std::ostream& out, std::string_view text) {
  // Plain runs and escapes go out alike, so one function serves as both callbacks.
  const auto write = [&](std::string_view shown) { out << shown; };
  scanForDisplay(text, write, write);
}

template <typename Value>
constexpr bool kIsNumber = std::is_same_v<Value, std::int32_t>;

// Calls use(text) with the cell text of one field value.
template <typename Value, typename Use>
void withCellText(const Value& value, Use&& use) {
  if constexpr (std::is_same_v<Value, bool>) {
    use(std::string_view(value ? "true" : "false"));
  } else if constexpr (kIsNumber<Value>) {
    // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of
    // room.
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

  // Call it once per field in field order, also for hidden columns, since the call count selects
  // the column. For "a" in a column 9 wide, followed by the number 8 in one 12 wide, 8 blanks of
  // padding, 2 of gap and 11 of padding add up to 21 before the "8".
  void cell(std::string_view text) {
    const std::size_t at = index_++;
    const Column& column = layout_.columns[at];
    if (!column.shown) return;
    blanks_ += at == 0 ? kIndent.size() : kGap.size();
    // Cannot wrap below zero: layOut made the column at least as wide as its name and each of its
    // cells.
    const std::size_t padding = column.width - displayWidth(text);
    if (column.number) blanks_ += padding;
    if (!text.empty()) {
      for (; blanks_ > 0; --blanks_) out_.put(' ');
      writeEscaped(out_, text);
    }
    // Ends the line even if this cell is empty; blanks still held back are then dropped.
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
    // columns.empty() is evaluated before the push, so it is true for the first field alone. The
    // name's width is the least width of the column.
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
  // The first column is shown, so the search from the back finds one. With six columns of which
  // the last is hidden, it stops at index 4, where rend() - lastShown is 5, hence the 1
  // subtracted.
  const auto lastShown = std::find_if(layout.columns.rbegin(), layout.columns.rend(),
                                      [](const Column& column) { return column.shown; });
  layout.lastShown = static_cast<std::size_t>(layout.columns.rend() - lastShown) - 1;
  return layout;
}

template <typename Record>
void writeRecords(std::ostream& out, const QSKSequence<Record>& records) {
  // layOut reads the column names and types from the first record, so without records there is not
  // even a header.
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
  out << outcome.operation->name << kGap;
  writeEscaped(out, outcome.file.empty() ? std::string_view("(no file)") : outcome.file);
  if (!outcome.ran) {
    out << kGap << "not read: the file is missing\n";
    return;
  }
  out << kGap << outcome.recordCount() << " records" << kGap;
  // Both branches yield a std::string, a temporary that lives until writeEscaped has returned.
  writeEscaped(out, outcome.result.ok() ? std::string("ok") : outcome.result.toString(0, 1));
  const std::string source = sourceText(outcome.source);
  if (!source.empty()) {
    out << kGap;
    writeEscaped(out, source);
  }
  out << '\n';
}

void writeTable(std::ostream& out, const ReadOutcome& outcome) {
  writeSummaryLine(out, outcome);
  // The lambda is instantiated for each record type the variant can hold.
  std::visit([&](const auto& records) { writeRecords(out, records); }, outcome.records);
}

void writeInfoLines(std::ostream& out,
                    const std::vector<std::pair<std::string, std::string>>& entries) {
  for (const auto& [key, value] : entries) {
    writeEscaped(out, key);
    out << ": ";
    writeEscaped(out, value);
    out << '\n';
  }
}

}  // namespace QSK::Tools::DfwConfig
