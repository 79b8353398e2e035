#include "tools/dfwconfig/diagnostic_text.h"

#include <cstdlib>
#include <string_view>

#include "platform/platform.h"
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

// Large enough for any configuration file the manager accepts by default.
constexpr std::uint64_t kMaxSourceBytes = std::uint64_t{1} << 30;

bool startsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The byte offset of character `index` (0-based) of `line`, or its size.
std::size_t offsetOfCharacter(std::string_view line, std::size_t index) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (startsCharacter(line[i]) && index-- == 0) return i;
  }
  return line.size();
}

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += startsCharacter(c) ? 1 : 0;
  return count;
}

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

// The source line, escaped except for tabs (so the caret line can repeat
// them), and below it blanks and tabs up to the caret. `column` is 1-based.
void appendExcerpt(std::string& out, std::string_view line, std::int32_t column, bool colour) {
  const std::size_t characters = characterCount(line);
  auto caretIndex = static_cast<std::size_t>(column - 1);
  std::string_view shown = line;
  bool cutBefore = false;
  bool cutAfter = false;
  if (characters > kMaxShownCharacters) {
    const std::size_t first = caretIndex > kContextBefore ? caretIndex - kContextBefore : 0;
    const std::size_t from = offsetOfCharacter(line, first);
    const std::size_t to = offsetOfCharacter(line, first + kMaxShownCharacters);
    shown = line.substr(from, to - from);
    cutBefore = first > 0;
    cutAfter = to < line.size();
    caretIndex -= first;
  }
  std::string pad(cutBefore ? kCut.size() : 0, ' ');
  out.append("  ");
  if (cutBefore) out.append(kCut);
  std::size_t index = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto c = static_cast<unsigned char>(shown[i]);
    const bool atCharacter = startsCharacter(shown[i]);
    if (c == '\t') {
      out.push_back('\t');
    } else {
      appendEscaped(out, shown.substr(i, 1));
    }
    if (!atCharacter || index++ >= caretIndex) continue;
    if (c == '\t') {
      pad.push_back('\t');
    } else {
      pad.append(escapeWidth(c) == 0 ? 1 : escapeWidth(c), ' ');
    }
  }
  if (cutAfter) out.append(kCut);
  out.append("\n  ").append(pad);
  Painter(out, colour)(kGreen, "^");
  out.push_back('\n');
}

}  // namespace

const DiagnosticTextWriter::Source& DiagnosticTextWriter::source(const std::string& file) {
  auto [it, fresh] = sources_.try_emplace(file);
  Source& source = it->second;
  if (!fresh) return source;
  std::string error;
  source.readable = QSK::Platform::readRegularFile(file, kMaxSourceBytes, source.text, error);
  if (!source.readable) return source;
  source.lineStarts.push_back(0);
  for (std::size_t at = source.text.find('\n'); at != std::string::npos;
       at = source.text.find('\n', at + 1)) {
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
  const Source& file = source(diagnostic.file);
  const auto lineIndex = static_cast<std::size_t>(diagnostic.line - 1);
  if (!file.readable || lineIndex >= file.lineStarts.size()) return;
  const std::size_t from = file.lineStarts[lineIndex];
  std::size_t to = lineIndex + 1 < file.lineStarts.size() ? file.lineStarts[lineIndex + 1] - 1
                                                          : file.text.size();
  if (to > from && file.text[to - 1] == '\r') --to;
  appendExcerpt(out, std::string_view(file.text).substr(from, to - from), diagnostic.column,
                colour_);
}

bool diagnosticColourWanted() {
  return std::getenv("NO_COLOR") == nullptr &&
         QSK::Platform::isTerminal(QSK::Platform::StandardStream::kError);
}

}  // namespace QSK::Tools::DfwConfig
