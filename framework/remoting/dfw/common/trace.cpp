#include "framework/remoting/dfw/common/trace.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/platform.h"

namespace QSK::Framework::Remoting {

namespace detail {
std::atomic<bool> trace_masks_evaluated{false};
std::uint64_t trace_category_mask = 0;
}  // namespace detail

namespace {

// Format codes, indexed by bit number.
constexpr std::string_view kFormatCodes[] = {"Yl", "Np", "Yt", "Ys", "Nf", "Yd", "Yh"};

// Category codes, indexed by bit number; "" where a bit has no code.
constexpr std::string_view kCategoryCodes[64] = {
    "ts", "tc", "ds", "dc",                                      // 0-3
    "UT", "IM", "HN", "DS", "AG", "SD", "RK", "EL",              // 4-11
    "ma", "gr", "kr", "rb", "pi", "rp", "rn", "sp", "sn", "co",  // 12-21
    "pc", "ru", "si", "sm", "tr", "pm", "xl", "sl", "ca", "gs",  // 22-31
    "em", "ri", "hl", "pd", "ks", "kt", "sd", "mn", "kc", "ki",  // 32-41
    "ck", "ep", "cr", "bm", "ic", "ss", "rr", "dr", "sr", "nr",  // 42-51
    "",   "",   "",   "",                                        // 52-55
    "ar", "cc", "nc", "di", "sa", "qa", "ap",                    // 56-62
    "",                                                          // 63
};

// The reading buffer, terminator included: a token this long or longer does
// not fit and ends the reading.
constexpr std::size_t kTokenBuffer = 16;

// The bit of `token` in `codes`, or 0. REQUIRES: token is not empty (the
// empty entries of a table must not match).
template <std::size_t N>
std::uint64_t code_bit(const std::string_view (&codes)[N], std::string_view token) {
  for (std::size_t bit = 0; bit < N; ++bit) {
    if (codes[bit] == token) return std::uint64_t{1} << bit;
  }
  return 0;
}

std::atomic<std::uint64_t> trace_format_mask{0};
std::once_flag trace_evaluation;

template <typename Number>
void append_number(std::string& text, Number value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, end);
}

std::string_view base_file_name(std::string_view path) {
  const auto separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// Where the operator keyword of an operator function's name begins, when
// `name` (without its parameter list) ends in one; npos otherwise. The
// operator's own characters ("<", "()", " bool") must not count as nesting
// or as the blank after the return type.
std::size_t operator_keyword(std::string_view name) {
  constexpr std::string_view kKeyword = "operator";
  const auto at = name.rfind(kKeyword);
  if (at == std::string_view::npos) return at;
  if (at > 0 && name[at - 1] != ':' && name[at - 1] != ' ') return std::string_view::npos;
  const std::string_view rest = name.substr(at + kKeyword.size());
  // A conversion operator, new or delete: a blank and a type or keyword.
  if (!rest.empty() && rest.front() == ' ') return at;
  const bool symbol = rest.find_first_not_of("()[]<>=!~+-*/%^&|,") == std::string_view::npos;
  return symbol ? at : std::string_view::npos;
}

}  // namespace

namespace detail {

void parse_trace_value(std::string_view value, std::uint64_t& categories, std::uint64_t& formats) {
  for (;;) {
    const auto colon = value.find(':');
    const std::string_view token = value.substr(0, colon);
    if (token.size() >= kTokenBuffer) return;
    if (!token.empty()) {
      if (const auto bit = code_bit(kFormatCodes, token); bit != 0) {
        formats |= bit;
      } else {
        categories |= code_bit(kCategoryCodes, token);
      }
    }
    if (colon == std::string_view::npos) return;
    value.remove_prefix(colon + 1);
  }
}

std::uint64_t evaluate_trace_masks() {
  std::call_once(trace_evaluation, [] {
    std::uint64_t categories = trace_category::ap;
    std::uint64_t formats = 0;
    if (const auto value = QSK::Platform::environmentVariable("DEBUG_REMOTEBRIDGE")) {
      parse_trace_value(*value, categories, formats);
    }
    trace_format_mask.store(formats, std::memory_order_relaxed);
    trace_category_mask = categories;
    trace_masks_evaluated.store(true, std::memory_order_release);
  });
  return trace_category_mask;
}

std::string qualified_function_name(std::string_view name) {
  if (const auto with = name.find(" [with "); with != std::string_view::npos) {
    name = name.substr(0, with);
  }
  // GCC names a lambda after its enclosing function's full signature.
  if (!name.empty() && name.back() == '>') {
    if (const auto lambda = name.rfind("::<lambda"); lambda != std::string_view::npos) {
      return qualified_function_name(name.substr(0, lambda)) + std::string(name.substr(lambda));
    }
  }
  // Drop the parameter list and whatever qualifiers follow it.
  if (const auto close = name.rfind(')'); close != std::string_view::npos) {
    int depth = 0;
    for (std::size_t i = close + 1; i-- > 0;) {
      if (name[i] == ')') ++depth;
      if (name[i] == '(' && --depth == 0) {
        name = name.substr(0, i);
        break;
      }
    }
  }
  // The name begins after the last blank outside brackets: before it stand
  // the return type and "virtual" or "static".
  std::size_t end = operator_keyword(name);
  if (end == std::string_view::npos) end = name.size();
  int depth = 0;
  std::size_t start = end;
  for (; start > 0; --start) {
    const char c = name[start - 1];
    if (c == '>' || c == ')') ++depth;
    if (c == '<' || c == '(') --depth;
    if (c == ' ' && depth == 0) break;
  }
  return std::string(name.substr(start));
}

}  // namespace detail

std::uint64_t get_trace_format() { return trace_format_mask.load(std::memory_order_relaxed); }

std::int32_t get_process_id() {
  QSK::Platform::socketStartup();
  return QSK::Platform::processId();
}

long get_thread_id() {
  std::ostringstream text;
  text << std::this_thread::get_id();
  return std::strtol(text.str().c_str(), nullptr, 10);
}

std::int64_t get_time_usec() { return QSK::Platform::monotonicMicros(); }

std::string get_base_file_name(const char* path) { return std::string(base_file_name(path)); }

void emit_trace_line(std::uint64_t categories, const char* file, int line, const char* function,
                     const std::string& message) {
  if (!trace_enabled(categories)) return;
  try {
    const std::uint64_t format = get_trace_format();
    std::string text;
    text.reserve(message.size() + 160);
    if (format & trace_format::Ys) {
      text += '[';
      append_number(text, get_time_usec());
      text += "] ";
    }
    if (!(format & trace_format::Nf)) {
      text += '[';
      text += base_file_name(file);
      text += ':';
      append_number(text, line);
      text += "].";
      text += detail::qualified_function_name(function);
      text += ": ";
    }
    // Asked once for both the element and the file name.
    const bool needs_pid = !(format & trace_format::Np) || (format & trace_format::Yl);
    const std::int32_t pid = needs_pid ? get_process_id() : 0;
    if (!(format & trace_format::Np)) {
      text += "pid[";
      append_number(text, pid);
      text += ']';
    }
    if (format & trace_format::Yt) {
      text += " tid[";
      append_number(text, get_thread_id());
      text += ']';
    }
    text += ' ';
    text += message;
    text += '\n';
    // One call under stdout's lock: lines of different threads never mix.
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (format & trace_format::Yl) {
      char name[32];
      std::snprintf(name, sizeof name, "DBG_%05d", pid);
      QSK::Platform::appendToFile(name, text);
    }
  } catch (...) {
    // Out of memory while composing: the line is lost, the caller goes on.
  }
}

int trace_printf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vprintf(format, arguments);
  va_end(arguments);
  return written;
}

int trace_sprintf(char* buffer, std::size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  return written < 0 || static_cast<std::size_t>(written) >= size ? -1 : written;
}

}  // namespace QSK::Framework::Remoting
