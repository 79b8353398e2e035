/*
 * Writes an identifier as lowercase hex, each byte's high four bits first: 0xAB becomes "ab".
 */
#include "qsk/uuid.h"

std::string toHex(const QSKUUID& id) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(2 * id.bytes.size(), '0');
  for (std::size_t i = 0; i < id.bytes.size(); ++i) {
    text[2 * i] = kDigits[id.bytes[i] >> 4];
    text[2 * i + 1] = kDigits[id.bytes[i] & 0x0F];
  }
  return text;
}
