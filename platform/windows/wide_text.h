// Text between the platform layer's UTF-8 and the UTF-16 of the "W"
// functions, one conversion each way for every call of the Windows form.
//
// Windows names are sequences of 16-bit units that need not be valid UTF-16:
// an unpaired surrogate is a character of a file name like any other. Such a
// unit travels on this side as the three bytes that encode its value (ED A0
// 80 to ED BF BF, as WTF-8 does), so that every name the system gives comes
// back to it unchanged and no other text converts to the same name. The
// kernel's text conversions carry those bytes as they carry any bytes that
// are not UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace QSK::Platform::detail {

// The UTF-16 of `text` into `wide`. False when `text` is not UTF-8 with
// unpaired surrogates as above: a byte outside a well-formed sequence, or a
// lead surrogate's three bytes directly before a trail surrogate's (that
// character has only its four-byte form); `wide` then holds part of the
// text. Such a text names nothing on Windows.
bool toWide(std::string_view text, std::wstring& wide);

// As toWide, but each byte that makes toWide fail becomes U+FFFD, for texts
// that are passed on whatever they hold (a child's environment, say).
std::wstring toWideReplacing(std::string_view text);

// The UTF-8 of `wide`, unpaired surrogates as above; never fails.
std::string toUtf8(std::wstring_view wide);

}  // namespace QSK::Platform::detail
