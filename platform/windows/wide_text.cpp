#include "wide_text.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace QSK::Platform::detail {
namespace {

// The unpaired surrogate whose three bytes start at bytes[at], or -1. ICU's
// strict decoding refuses them; they are what a Windows name can hold.
UChar32 encodedSurrogate(const std::uint8_t* bytes, std::size_t at, std::size_t length) {
  if (length - at < 3 || bytes[at] != 0xED || bytes[at + 1] < 0xA0 || bytes[at + 1] > 0xBF ||
      (bytes[at + 2] & 0xC0) != 0x80) {
    return -1;
  }
  return 0xD000 | ((bytes[at + 1] & 0x3F) << 6) | (bytes[at + 2] & 0x3F);
}

// The UTF-16 of `text` into `wide`. At a byte that starts no sequence (or a
// trail surrogate's bytes right after a lead surrogate's), `invalid(wide)`
// appends what stands for that byte and returns true to go on after it, or
// returns false to end the conversion with false.
template <typename Invalid>
bool decode(std::string_view text, std::wstring& wide, Invalid invalid) {
  static_assert(sizeof(wchar_t) == sizeof(UChar), "the W functions take UTF-16 units");
  wide.clear();
  wide.reserve(text.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t length = text.size();
  bool afterLead = false;  // the last unit is a lead surrogate of its own
  for (std::size_t i = 0; i < length;) {
    const std::size_t start = i;
    UChar32 code;
    U8_NEXT(bytes, i, length, code);
    if (code < 0) {
      code = encodedSurrogate(bytes, start, length);
      if (code < 0 || (afterLead && U16_IS_TRAIL(code))) {
        if (!invalid(wide)) return false;
        i = start + 1;
        afterLead = false;
        continue;
      }
      i = start + 3;
      wide.push_back(static_cast<wchar_t>(code));
      afterLead = U16_IS_LEAD(code);
      continue;
    }
    afterLead = false;
    if (U_IS_BMP(code)) {
      wide.push_back(static_cast<wchar_t>(code));
    } else {
      wide.push_back(static_cast<wchar_t>(U16_LEAD(code)));
      wide.push_back(static_cast<wchar_t>(U16_TRAIL(code)));
    }
  }
  return true;
}

}  // namespace

bool toWide(std::string_view text, std::wstring& wide) {
  return decode(text, wide, [](std::wstring&) { return false; });
}

std::wstring toWideReplacing(std::string_view text) {
  std::wstring wide;
  decode(text, wide, [](std::wstring& to) {
    to.push_back(L'\xFFFD');
    return true;
  });
  return wide;
}

std::string toUtf8(std::wstring_view wide) {
  // No unit takes more than three bytes; a pair takes four for its two.
  std::string text(3 * wide.size(), '\0');
  std::size_t written = 0;
  for (std::size_t i = 0; i < wide.size();) {
    UChar32 code;
    // An unpaired surrogate comes out as itself and is written as any other
    // code point below U+10000.
    U16_NEXT(wide.data(), i, wide.size(), code);
    U8_APPEND_UNSAFE(text.data(), written, code);
  }
  text.resize(written);
  return text;
}

}  // namespace QSK::Platform::detail
