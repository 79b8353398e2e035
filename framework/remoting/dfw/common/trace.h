// The trace facility of the remoting layer, switched per process by the
// environment variable DEBUG_REMOTEBRIDGE: a ":"-separated list of category
// codes (which trace points print) and format codes (which elements a line
// carries). Lines go to standard output.
//
// Thread safety: the masks are evaluated exactly once, by the first caller of
// get_trace_categories (concurrent first callers wait for it), and read
// without a lock afterwards.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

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
inline constexpr std::uint64_t Yd = 0x20;
inline constexpr std::uint64_t Yh = 0x40;
}  // namespace trace_format

namespace detail {
extern std::atomic<bool> trace_masks_evaluated;
extern std::uint64_t trace_category_mask;
// Evaluates DEBUG_REMOTEBRIDGE once and returns the category mask.
std::uint64_t evaluate_trace_masks();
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

std::int32_t get_process_id();
long get_thread_id();
// Microseconds of a monotonic clock; only differences mean anything.
std::int64_t get_time_usec();
// The part of `path` after its last "/" or "\".
std::string get_base_file_name(const char* path);

// One trace line of the categories `categories` (all must be on), written
// with the elements that the format mask selects. `function` is the
// compiler's pretty function name; the line shows it namespace-qualified,
// without return type and parameters. Never fails towards the caller.
void emit_trace_line(std::uint64_t categories, const char* file, int line, const char* function,
                     const std::string& message);

// printf to standard output; returns what vprintf returns.
int trace_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// snprintf into `buffer` of `size` characters; the number of characters
// written, or -1 on an error or when the text does not fit.
int trace_sprintf(char* buffer, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace QSK::Framework::Remoting

// Emits a trace line of `categories` whose message is `stream_expr` streamed
// into a std::ostringstream (for example: DFW_TRACE(trace_category::cr,
// "rstat[" << text << "]")). Nothing is composed when the categories are off.
#define DFW_TRACE(categories, stream_expr)                                                  \
  do {                                                                                     \
    if (::QSK::Framework::Remoting::trace_enabled(categories)) [[unlikely]] {              \
      std::ostringstream dfw_trace_stream_;                                                \
      dfw_trace_stream_ << stream_expr;                                                    \
      ::QSK::Framework::Remoting::emit_trace_line(categories, __FILE__, __LINE__,          \
                                                  __PRETTY_FUNCTION__,                     \
                                                  dfw_trace_stream_.str());                \
    }                                                                                      \
  } while (0)
