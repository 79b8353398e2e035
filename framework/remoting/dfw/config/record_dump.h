// The frame of the DSC and SDC dumps: a header line, one line per record of
// the caller's whole sequence, and a closing line of 49 "=".
#pragma once

#include <string>
#include <string_view>

#include "qsk/sequence.h"

namespace QSK::Framework::Remoting {

// `header` (with its line break), then for each record four blanks, what
// `append_record` appends to the text for it, and a line break, then the
// closing line.
template <typename Record, typename AppendRecord>
std::string record_dump(std::string_view header, const QSKSequence<Record>& records,
                        AppendRecord append_record) {
  std::string text(header);
  for (const Record& record : records) {
    text += "    ";
    append_record(text, record);
    text += '\n';
  }
  text += "=================================================\n";
  return text;
}

}  // namespace QSK::Framework::Remoting
