// The corpus of typical mistakes in configuration files (tests/mistakes/):
// each file is one configuration file as an operator writes it, followed by a
// comment that says which read it is for and the findings it must give:
//
//   <!--
//   read: rsm                 (rsm, dsc, sdc or ncc: the read and the tool's command)
//   finding: warning unknown-name 5:7 RSM.local.servcies
//   says: has no effect       (in that finding's message)
//   ends: read as 70          (the end of that finding's message)
//   related: 4:12 first given here   (another place that finding names)
//   -->
//
// Findings are listed in the order the read finds them; a finding without
// an entry ends after its position. "{L}" in the text stands for the
// loop-back address of the process's IP version.
#pragma once

#include <string>
#include <vector>

namespace QSK::Testing {

struct ExpectedFinding {
  std::string severity;  // "warning" or "error"
  std::string code;
  int line = 0;
  int column = 0;
  std::string entry;              // empty for a finding about no entry
  std::vector<std::string> says;  // in its message
  std::vector<std::string> ends;  // what its message ends with
  // The other places it names, in order: "<line>:<column> <message>".
  std::vector<std::string> related;
  // "<severity> <code> <line>:<column> <entry>".
  std::string summary() const;
};

struct Mistake {
  std::string name;  // the file's name without ".xml"
  std::string read;  // "rsm", "dsc", "sdc" or "ncc"
  std::string text;  // the whole file, "{L}" as written
  std::vector<ExpectedFinding> findings;
  bool errs() const;   // some finding is an error
  bool warns() const;  // some finding is a warning
  // text with "{L}" replaced by `loopBack`.
  std::string textWith(const std::string& loopBack) const;
};

// Every file of the corpus, in name order; a file that does not follow the
// form above fails the calling test.
const std::vector<Mistake>& mistakeCorpus();

}  // namespace QSK::Testing
