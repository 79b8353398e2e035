// One value of the DSC file, host "!" port "," host "!" port, and the text
// form of the record made from it. Stateless functions; safe on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/remoting/dfw/generated/dfwconfigreader_types.h"

namespace QSK::Framework::Remoting {

// The four texts of a value host "!" port "," host "!" port, as written.
struct SDValueParts {
  std::string_view firstHost;
  std::string_view firstPort;
  std::string_view secondHost;
  std::string_view secondPort;
};
// Cuts a value that the caller has already trimmed into its four texts
// (views into `trimmed`): kDscNotTwoAddresses (110) unless it holds exactly
// one ",", kDscBadAddress (111) unless each half holds exactly one "!", else
// 0. On a failure `parts` is partly filled.
std::int32_t split_sd_value(std::string_view trimmed, SDValueParts& parts);
// Why split_sd_value refused `trimmed` with `code` (110 or 111), for people:
// how many "," it holds, or which address has no "!" or several, with the
// address as meant where a ":" stands for the "!" ("host:7001").
std::string explain_sd_value(std::string_view trimmed, std::int32_t code);
// True for a port text that is a whole decimal number from 1 to 65535 (digits
// only: no sign, no blanks); what atoi makes of any other text is not the
// port that was meant.
bool is_port_number(std::string_view text);

// Fills firstHost, firstPort, secondHost and secondPort of `record` from a
// value that the caller has already trimmed. The value must hold exactly one
// ",", else kDscNotTwoAddresses (110); each half must hold exactly one "!",
// else kDscBadAddress (111). 0 on success. A host is the text before its
// "!", kept byte for byte (blanks after the "," stay part of the second
// host). A port is read as atoi reads it: leading white space, an optional
// sign, then the digits up to the first other character; 0 without digits,
// and 0 for a number outside the signed 32-bit range (where atoi itself is
// undefined). The other fields are not touched, nor are the hosts and ports
// on a failure (the codes of split_sd_value).
std::int32_t parse_sd_value(std::string_view trimmed, SDAddrInfo& record);
// The same, leaving in `parts` the texts the record was made from, for a
// caller that examines them further without cutting the value again.
std::int32_t parse_sd_value(std::string_view trimmed, SDAddrInfo& record, SDValueParts& parts);

// The record's text form, as trace lines, error parameters and the dump show
// it: firstHost "!" firstPort "," secondHost "!" secondPort ", " ipVersion
// ", " hostName, numbers in decimal.
std::string sd_addr_text(const SDAddrInfo& record);
// Appends sd_addr_text(record) to `text`.
void append_sd_addr_text(std::string& text, const SDAddrInfo& record);

}  // namespace QSK::Framework::Remoting
