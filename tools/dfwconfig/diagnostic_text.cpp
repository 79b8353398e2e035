#include "tools/dfwconfig/diagnostic_text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/platform.h"
#include "qsk/content_digest.h"
#include "qsk/services/configuration_text.h"
#include "tools/dfwconfig/text_escape.h"

namespace QSK::Tools::DfwConfig {
namespace {

constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kRed = "\x1b[1;31m";
constexpr std::string_view kMagenta = "\x1b[1;35m";
constexpr std::string_view kGreen = "\x1b[1;32m";
constexpr std::string_view kReset = "\x1b[0m";

// A source line is shown whole up to this many characters; a longer one
// (generated files may hold everything on one line) as a window around the
// column.
constexpr std::size_t kMaxShownCharacters = 160;
constexpr std::size_t kContextBefore = 60;
constexpr std::string_view kCut = "...";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Large enough for any configuration file the manager accepts by default.
constexpr std::uint64_t kMaxSourceBytes = std::uint64_t{1} << 30;

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a character. The two
// bytes C3 A9 thus count as one.
bool startsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

class Painter {
 public:
  Painter(std::string& out, bool colour) : out_(out), colour_(colour) {}
  void operator()(std::string_view colour, std::string_view text) {
    if (colour_) out_.append(colour);
    out_.append(text);
    if (colour_) out_.append(kReset);
  }

 private:
  std::string& out_;
  bool colour_;
};

// Calls segment(run) for each run of `text` between tabs and tab() for each
// tab.
template <typename Segment, typename Tab>
void splitAtTabs(std::string_view text, Segment&& segment, Tab&& tab) {
  // "a\tb" gives segment "a", a tab, segment "b". The last run is passed on even when empty, so an
  // empty text yields one empty segment.
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find('\t', from);
    segment(text.substr(from, at == std::string_view::npos ? at : at - from));
    if (at == std::string_view::npos) return;
    tab();
    from = at + 1;
  }
}

// The source line as shown, except that tabs stay tabs, and below it as many
// blanks (and the same tabs) as the characters before the caret take.
// `column` is 1-based.
void appendExcerpt(std::string& out, const LineCharacters& line, std::int32_t column, bool colour) {
  auto caretIndex = static_cast<std::size_t>(column - 1);
  std::string_view shown = line.text();
  bool cutBefore = false;
  bool cutAfter = false;
  if (line.count() > kMaxShownCharacters) {
    // For column 200 the caret index is 199, so the window starts at character 139 and ends before
    // 299; the caret index within it becomes 60.
    const std::size_t first = caretIndex > kContextBefore ? caretIndex - kContextBefore : 0;
    const std::size_t from = line.offsetOf(first);
    const std::size_t to = line.offsetOf(first + kMaxShownCharacters);
    shown = shown.substr(from, to - from);
    cutBefore = first > 0;
    cutAfter = to < line.text().size();
    caretIndex -= first;
  }
  const auto tab = [&] { out.push_back('\t'); };
  out.append("  ");
  if (cutBefore) out.append(kCut);
  splitAtTabs(
      shown, [&](std::string_view run) { appendEscaped(out, run); }, tab);
  if (cutAfter) out.append(kCut);
  out.append("\n  ");
  // Blanks as wide as the cut mark keep the caret aligned with the line above.
  if (cutBefore) out.append(kCut.size(), ' ');
  // Tabs are copied so that the terminal expands them alike in both lines; other runs become
  // blanks by display width. An index past the end yields the whole text, putting the caret just
  // after it.
  splitAtTabs(
      shown.substr(0, LineCharacters(shown).offsetOf(caretIndex)),
      [&](std::string_view run) { out.append(displayWidth(run), ' '); }, tab);
  Painter(out, colour)(kGreen, "^");
  out.push_back('\n');
}

}  // namespace

LineCharacters::LineCharacters(std::string_view line) : line_(line) {
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (!startsCharacter(line[at])) continue;
    // Only the offset of every kSpacing-th character is stored, which bounds both the memory and
    // the steps offsetOf has to walk.
    if (count_ % kSpacing == 0) marks_.push_back(at);
    ++count_;
  }
}

std::size_t LineCharacters::offsetOf(std::size_t index) const {
  if (index >= count_) return line_.size();
  std::size_t at = marks_[index / kSpacing];
  // Walks from the nearest mark at or before `index`. The check against count_ guarantees that
  // another starting byte follows, so the inner loop needs no bounds test.
  for (std::size_t skip = index % kSpacing; skip > 0; --skip) {
    do {
      ++at;
    } while (!startsCharacter(line_[at]));
  }
  return at;
}

DiagnosticTextWriter::Source& DiagnosticTextWriter::source(const std::string& file) {
  Source& source = source_;
  if (file == sourceFile_) return source;
  source = Source();
  sourceFile_ = file;
  std::string error;
  const auto other = sourcePaths_.find(file);
  source.readable = QSK::Platform::readRegularFile(
      other == sourcePaths_.end() ? file : other->second, kMaxSourceBytes, source.text, error);
  if (!source.readable) return source;
  source.digest = contentDigest(source.text);
  // The text as the configuration manager read it, whatever the file's
  // encoding: positions count its characters.
  QSK::Services::decodeConfigurationText(source.text);
  // Lines end as XML ends them, at a line feed, a carriage return or the
  // two together, and columns are counted behind a byte-order mark: as
  // the positions are.
  const std::string_view text = source.text;
  source.lineStarts.push_back(text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0);
  for (std::size_t at = text.find_first_of("\r\n"); at != std::string_view::npos;
       at = text.find_first_of("\r\n", at + 1)) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    source.lineStarts.push_back(at + 1);
  }
  return source;
}

void DiagnosticTextWriter::append(std::string& out, const Diagnostic& diagnostic) {
  Painter paint(out, colour_);
  std::string location;
  appendEscaped(location, diagnostic.file.empty() ? std::string_view("dfwconfig")
                                                  : std::string_view(diagnostic.file));
  if (diagnostic.line > 0) {
    location += ':' + std::to_string(diagnostic.line);
    if (diagnostic.column > 0) location += ':' + std::to_string(diagnostic.column);
  }
  location += ':';
  paint(kBold, location);
  out.push_back(' ');
  const bool error = diagnostic.severity == Severity::kError;
  paint(error ? kRed : kMagenta, std::string(severityName(diagnostic.severity)) + ":");
  out.push_back(' ');
  appendEscaped(out, diagnostic.message);
  out.append(" [");
  appendEscaped(out, diagnostic.code);
  out.append("]\n");

  if (diagnostic.line <= 0 || diagnostic.column <= 0 || diagnostic.file.empty()) return;
  Source& file = source(diagnostic.file);
  const auto lineIndex = static_cast<std::size_t>(diagnostic.line - 1);
  if (!file.readable) return;
  if (diagnostic.sourceDigest != 0 && diagnostic.sourceDigest != file.digest) {
    out.append("  (the file has changed since it was read)\n");
    return;
  }
  if (lineIndex >= file.lineStarts.size()) return;
  const std::size_t from = file.lineStarts[lineIndex];
  std::size_t to =
      lineIndex + 1 < file.lineStarts.size() ? file.lineStarts[lineIndex + 1] : file.text.size();
  if (to > from && file.text[to - 1] == '\n') --to;
  if (to > from && file.text[to - 1] == '\r') --to;
  const std::string_view line = std::string_view(file.text).substr(from, to - from);
  // A line of at most kMaxShownCharacters bytes is shown whole, so only
  // longer ones are worth keeping the character offsets of.
  if (line.size() <= kMaxShownCharacters) {
    appendExcerpt(out, LineCharacters(line), diagnostic.column, colour_);
    return;
  }
  const auto known = file.longLines.try_emplace(lineIndex, line).first;
  appendExcerpt(out, known->second, diagnostic.column, colour_);
}

bool diagnosticColourWanted(ColourMode mode) {
  if (mode == ColourMode::kNever) return false;
  if (mode == ColourMode::kAuto && std::getenv("NO_COLOR") != nullptr) return false;
  const bool shown = QSK::Platform::enableTerminalColours(QSK::Platform::StandardStream::kError);
  return mode == ColourMode::kAlways || shown;
}

}  // namespace QSK::Tools::DfwConfig
