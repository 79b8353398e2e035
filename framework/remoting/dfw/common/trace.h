// The trace facility of the remoting layer, switched per process by the
// environment variable DEBUG_REMOTEBRIDGE: a ":"-separated list of category
// codes (which trace points print) and format codes (which elements a line
// carries). Lines go to standard output.
//
// Thread safety: the masks are evaluated exactly once, by the first caller of
// get_trace_categories (concurrent first callers wait for it), and read
// without a lock afterwards. Every function here may be called from any
// thread; none reports a failure.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace QSK::Framework::Remoting {

// Category bits tested by this component's trace points.
namespace trace_category {
inline constexpr std::uint64_t UT = 0x10;
inline constexpr std::uint64_t tr = 0x4000000;
inline constexpr std::uint64_t cr = 0x100000000000;
inline constexpr std::uint64_t rr = 0x1000000000000;
inline constexpr std::uint64_t dr = 0x2000000000000;
inline constexpr std::uint64_t sr = 0x4000000000000;
inline constexpr std::uint64_t nr = 0x8000000000000;
inline constexpr std::uint64_t qa = 0x2000000000000000;
inline constexpr std::uint64_t ap = 0x4000000000000000;
}  // namespace trace_category

// Format bits.
namespace trace_format {
inline constexpr std::uint64_t Yl = 0x1;   // copy each line to DBG_<pid>
inline constexpr std::uint64_t Np = 0x2;   // no process-id element
inline constexpr std::uint64_t Yt = 0x4;   // thread-id element
inline constexpr std::uint64_t Ys = 0x8;   // time-stamp element in front
inline constexpr std::uint64_t Nf = 0x10;  // no source-location element
inline constexpr std::uint64_t Yd = 0x20;  // accepted; changes no line
inline constexpr std::uint64_t Yh = 0x40;  // accepted; changes no line
}  // namespace trace_format

namespace detail {
// Set (release) once both masks hold their evaluated values; the category
// mask is read only after this flag has been seen set.
extern std::atomic<bool> trace_masks_evaluated;
extern std::uint64_t trace_category_mask;
// Evaluates DEBUG_REMOTEBRIDGE once per process and returns the category
// mask; concurrent callers wait for the one evaluation.
std::uint64_t evaluate_trace_masks();

// ORs into `categories` and `formats` the bits of the codes in `value`: tokens
// separated by ":", compared exactly. A token of 16 or more characters ends
// the reading (earlier tokens keep their effect); empty and unknown tokens
// match nothing.
void parse_trace_value(std::string_view value, std::uint64_t& categories, std::uint64_t& formats);

// The namespace-qualified function name in a compiler's pretty function name:
// "virtual int QSK::X::f(int) const" gives "QSK::X::f". Return type, parameter
// list, qualifiers and a " [with T = ...]" suffix are dropped; a lambda keeps
// its "::<lambda(...)>" after the enclosing function's name.
std::string qualified_function_name(std::string_view name);
}  // namespace detail

// The category mask; the first call evaluates DEBUG_REMOTEBRIDGE.
inline std::uint64_t get_trace_categories() {
  if (detail::trace_masks_evaluated.load(std::memory_order_acquire)) [[likely]] {
    return detail::trace_category_mask;
  }
  return detail::evaluate_trace_masks();
}
// The format mask; 0 before the first get_trace_categories.
std::uint64_t get_trace_format();

// True when every bit of `categories` is on.
inline bool trace_enabled(std::uint64_t categories) {
  return (get_trace_categories() & categories) == categories;
}

// The process id. Starts the platform's socket layer first on every call
// (Winsock 2.2 on Windows, never cleaned up; nothing on POSIX systems).
std::int32_t get_process_id();
// The calling thread's standard-library id, as a number.
long get_thread_id();
// Microseconds of a monotonic clock; only differences mean anything.
std::int64_t get_time_usec();
// The part of `path` after its last "/" and after its last "\".
// REQUIRES: path is not null.
std::string get_base_file_name(const char* path);

// One trace line of the categories `categories` (all must be on), written
// with the elements that the format mask selects, in one write to standard
// output (no flush: the line shares stdout's buffering with the dumps, so
// their order is kept); with "Yl" also appended to DBG_<pid, 5 digits> in the
// working directory. `function` is the compiler's pretty function name (or
// a qualified name); the line shows it qualified, without return type and
// parameters. Never fails
// towards the caller: a line that cannot be written or copied is lost.
void emit_trace_line(std::uint64_t categories, const char* file, int line, const char* function,
                     const std::string& message);

// printf to standard output; returns what vprintf returns.
int trace_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// snprintf into `buffer` of `size` characters; the number of characters
// written, or -1 on an error or when the text does not fit (the buffer then
// holds as much as fits, terminated, if size > 0).
int trace_sprintf(char* buffer, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace QSK::Framework::Remoting

// Emits a trace line of `categories` whose message is `stream_expr` streamed
// into a std::ostringstream (for example: DFW_TRACE(trace_category::cr,
// "rstat[" << text << "]")); the line's location names the enclosing
// function. When the categories are off this costs one mask load and a bit
// test: nothing is composed and `stream_expr` is not evaluated.
#define DFW_TRACE(categories, stream_expr) \
  DFW_TRACE_IN(__PRETTY_FUNCTION__, categories, stream_expr)

// DFW_TRACE in a step factored out of an operation: the line's location
// names `operation` (its qualified name, "QSK::Framework::Remoting::f", or a
// pretty function name), since trace readers look for the operation's lines
// and the helper steps are no part of the output.
// NOLINTBEGIN(bugprone-macro-parentheses): `stream_expr` is a chain of "<<"
#define DFW_TRACE_IN(operation, categories, stream_expr)                                     \
  do {                                                                                       \
    if (::QSK::Framework::Remoting::trace_enabled(categories)) [[unlikely]] {                \
      std::ostringstream dfw_trace_stream_;                                                  \
      dfw_trace_stream_ << stream_expr;                                                      \
      ::QSK::Framework::Remoting::emit_trace_line(categories, __FILE__, __LINE__, operation, \
                                                  dfw_trace_stream_.str());                  \
    }                                                                                        \
  } while (0)
// NOLINTEND(bugprone-macro-parentheses)
