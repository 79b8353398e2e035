// The warnings of the RSM file: what the reader accepts without complaint but
// is almost always a mistake. Taken from the entries as the group tree placed
// them, by the tree's own rules.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/remoting/dfw/config/read_findings.h"
#include "framework/remoting/dfw/config/rsm_group.h"

namespace QSK::Framework::Remoting {

// Each call does nothing while `findings` does not collect. REQUIRES: the
// entries handed in outlive the checks (they live in the read's tree).
class RSMChecks {
 public:
  explicit RSMChecks(ReadFindings& findings) : findings_(findings) {}

  // Value `index` (from 0) of `entry`, as the tree received it, in the order
  // of reading. Inline: the read calls it for every value.
  void value(const RSMEntry& entry, std::size_t index, std::string_view value) {
    if (findings_.collecting()) note_value(entry, index, value);
  }
  // After the last value: what needs the whole file.
  void finish();

 private:
  struct Occurrence {
    const RSMEntry* entry;
    std::size_t index;
  };

  void note_value(const RSMEntry& entry, std::size_t index, std::string_view value);

  ReadFindings& findings_;
  std::vector<const RSMEntry*> services_entries_;  // in order of their first value
  std::map<std::string, std::vector<Occurrence>, std::less<>> services_;  // by service name
};

}  // namespace QSK::Framework::Remoting
