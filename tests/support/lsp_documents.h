// Documents that the language-server tests open, in the suite's own client
// and in the editor: an RSM file with a misspelt services element, an RSM
// file whose remote family "storage" names the node class "bignode", and NCC
// files that define one node class.
#pragma once

#include <string>

namespace QSK::Testing {

inline constexpr const char* kRsmWithTypo =
    "<configuration>\n"
    "  <RSM>\n"
    "    <local>\n"
    "      <servcies>QSK.Util.Timer</servcies>\n"
    "    </local>\n"
    "  </RSM>\n"
    "</configuration>\n";

inline constexpr const char* kRsmNamingBignode =
    "<configuration>\n"
    "  <RSM>\n"
    "    <remote>\n"
    "      <families>\n"
    "        <storage>\n"
    "          <node_class_name>bignode</node_class_name>\n"
    "          <services>QSK.Storage.Archive</services>\n"
    "        </storage>\n"
    "      </families>\n"
    "    </remote>\n"
    "  </RSM>\n"
    "</configuration>\n";

// An NCC file defining `nodeClass` alone, with a process limit of 2.
inline std::string nccDefining(const std::string& nodeClass) {
  return "<configuration>\n  <node_classes>\n    <" + nodeClass +
         ">\n      <max_processes type=\"int\">2</max_processes>\n    </" + nodeClass +
         ">\n  </node_classes>\n</configuration>\n";
}

}  // namespace QSK::Testing
