// The evaluation of a DEBUG_REMOTEBRIDGE value on arbitrary bytes, through
// the parser that the process-wide evaluation uses.
//
// Beyond not crashing, the masks must hold only bits that some code owns, a
// value read twice must mean what it means once, and a token of 16 or more
// characters must end the reading whatever follows it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/remoting/dfw/common/trace.h"
#include "fuzz/fuzz_support.h"

namespace {

using QSK::Framework::Remoting::detail::parse_trace_value;

// The bits of the 7 format codes and of the 59 category codes (none at 52 to
// 55 and 63).
constexpr std::uint64_t kFormatBits = 0x7F;
constexpr std::uint64_t kCategoryBits = ~(std::uint64_t{0xF} << 52 | std::uint64_t{1} << 63);

struct Masks {
  std::uint64_t categories = QSK::Framework::Remoting::trace_category::ap;
  std::uint64_t formats = 0;

  bool operator==(const Masks&) const = default;
};

Masks evaluate(std::string_view value) {
  Masks masks;
  parse_trace_value(value, masks.categories, masks.formats);
  return masks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value = QSK::Fuzzing::as_text(data, size);
  const Masks once = evaluate(value);
  QSK_FUZZ_CHECK((once.formats & ~kFormatBits) == 0, "format mask " << once.formats);
  QSK_FUZZ_CHECK((once.categories & ~kCategoryBits) == 0, "category mask " << once.categories);

  const std::string twice = std::string(value) + ":" + std::string(value);
  QSK_FUZZ_CHECK(evaluate(twice) == once, "the value repeated changes the masks");

  const std::string cut = std::string(value) + ":0123456789abcdef:" + std::string(value) + ":UT:Yl";
  QSK_FUZZ_CHECK(evaluate(cut) == once, "tokens after a 16-character token took effect");
  return 0;
}
