// One value of the DSC file, host "!" port "," host "!" port, and the text
// form of the record made from it. Stateless functions; safe on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/remoting/dfw/generated/dfwconfigreader_types.h"

namespace QSK::Framework::Remoting {

// Fills firstHost, firstPort, secondHost and secondPort of `record` from a
// value that the caller has already trimmed. The value must hold exactly one
// ",", else kDscNotTwoAddresses (110); each half must hold exactly one "!",
// else kDscBadAddress (111). 0 on success. A host is the text before its
// "!", kept byte for byte (blanks after the "," stay part of the second
// host). A port is read as atoi reads it: leading white space, an optional
// sign, then the digits up to the first other character; 0 without digits,
// and 0 for a number outside the signed 32-bit range (where atoi itself is
// undefined). The other fields are not touched. On a failure the hosts and
// ports may be partly filled.
std::int32_t parse_sd_value(std::string_view trimmed, SDAddrInfo& record);

// The record's text form, as trace lines, error parameters and the dump show
// it: firstHost "!" firstPort "," secondHost "!" secondPort ", " ipVersion
// ", " hostName, numbers in decimal.
std::string sd_addr_text(const SDAddrInfo& record);
// Appends sd_addr_text(record) to `text`.
void append_sd_addr_text(std::string& text, const SDAddrInfo& record);

}  // namespace QSK::Framework::Remoting
