// read_ncc of the real component, loaded by the kernel on the real services,
// over NCC files made from arbitrary entries: lines "name=value", each name
// cut at "." into nested elements that carry the pieces as name attributes,
// each value the leaf's text (a value starting with ":" makes an integer
// leaf of the rest). The "nr" and "cr" output goes to the null device.
//
// Beyond not crashing: the three built-in records (the local host's node
// class, "__default_nc__", "__system_nc__") come first on every path;
// after a failed read nothing follows them; after a good one the file's node
// classes follow, once each, in byte order, exactly those that the entry
// names give (never "__system_nc__"), with zero counts.
#include <unicode/unistr.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "framework/remoting/dfw/generated/dfwconfigreader_interface.h"
#include "fuzz/fuzz_support.h"
#include "platform/platform.h"
#include "qsk/sequence.h"

namespace {

using QSK::Framework::Remoting::NodeClassInfo;
using QSK::Framework::Remoting::QSKIDfwConfigReaderInterface;

constexpr std::string_view kSystemNodeClass = "__system_nc__";

void append_escaped(std::string& xml, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        xml += "&amp;";
        break;
      case '<':
        xml += "&lt;";
        break;
      case '>':
        xml += "&gt;";
        break;
      case '"':
        xml += "&quot;";
        break;
      // References keep the blanks that attribute values and line ends
      // would otherwise lose.
      case '\t':
        xml += "&#9;";
        break;
      case '\n':
        xml += "&#10;";
        break;
      case '\r':
        xml += "&#13;";
        break;
      default:
        xml += c;
    }
  }
}

// Adds the node class that the configuration will list for `name` to
// `classes`: its second piece, after the round trip through UTF-16 that
// every name makes.
void add_node_class(std::string_view name, std::set<std::string>& classes) {
  std::string listed;
  icu::UnicodeString::fromUTF8(name).toUTF8String(listed);
  const std::size_t first = listed.find('.');
  if (first == std::string::npos) return;
  const std::size_t second = listed.find('.', first + 1);
  std::string node_class = listed.substr(first + 1, second - first - 1);
  if (node_class != kSystemNodeClass) classes.insert(std::move(node_class));
}

std::string ncc_document(std::string_view input, std::set<std::string>& classes) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n";
  for (const QSK::Fuzzing::NameValue& line : QSK::Fuzzing::name_value_lines(input)) {
    add_node_class(line.name, classes);
    std::size_t depth = 0;
    std::string_view rest = line.name;
    for (;;) {
      const std::size_t dot = rest.find('.');
      const bool leaf = dot == std::string_view::npos;
      xml += "<e name=\"";
      append_escaped(xml, rest.substr(0, dot));
      xml += '"';
      ++depth;
      if (leaf) break;
      xml += '>';
      rest.remove_prefix(dot + 1);
    }
    std::string_view value = line.value;
    if (value.starts_with(':')) {
      xml += " type=\"int\"";
      value.remove_prefix(1);
    }
    xml += '>';
    append_escaped(xml, value);
    for (; depth > 0; --depth) xml += "</e>";
    xml += '\n';
  }
  xml += "</configuration>\n";
  return xml;
}

struct Session {
  Session() { host.load_component(QSK_FUZZ_COMPONENT); }

  QSK::Fuzzing::FrameworkHost host;
  QSK::Fuzzing::ScratchFile file{"fuzz_ncc_walk.xml"};
  // The local host's node class.
  const std::string host_name = QSK::Platform::hostName();
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QSK::Fuzzing::discard_standard_output();
  QSK::Fuzzing::enable_trace("nr:cr");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Session session;
  std::set<std::string> classes;
  session.file.write(ncc_document(QSK::Fuzzing::as_text(data, size), classes));

  // A reader object of its own for each input, as a client would obtain it.
  QSKSmartPointer<QSKIDfwConfigReaderInterface> reader =
      session.host.service<QSKIDfwConfigReaderInterface>(
          QSK::Framework::Remoting::kDfwConfigReaderServiceName);
  icu::UnicodeString file_name = icu::UnicodeString::fromUTF8(session.file.path());
  QSKSequence<NodeClassInfo> records;
  const QSKResult_22_9 result = reader->read_ncc(file_name, records);

  QSK_FUZZ_CHECK(records.length() >= 3, records.length() << " records");
  QSK_FUZZ_CHECK(records[0].nodeClass == session.host_name &&
                     records[1].nodeClass == "__default_nc__" &&
                     records[2].nodeClass == kSystemNodeClass,
                 "built-in records " << records[0].nodeClass << ", " << records[1].nodeClass << ", "
                                     << records[2].nodeClass);
  if (!result.ok()) {
    QSK_FUZZ_CHECK(records.length() == 3, "a failed read appended " << records.length() - 3);
    return 0;
  }
  std::set<std::string> read;
  for (std::size_t i = 3; i < records.length(); ++i) {
    const NodeClassInfo& record = records[i];
    QSK_FUZZ_CHECK(i == 3 || records[i - 1].nodeClass < record.nodeClass,
                   record.nodeClass << " after " << records[i - 1].nodeClass);
    QSK_FUZZ_CHECK(record.numProcesses == 0 && record.spareCount == 0 && record.totProcesses == 0,
                   record.nodeClass << " has counts");
    read.insert(record.nodeClass);
  }
  QSK_FUZZ_CHECK(read == classes, read.size()
                                      << " node classes read, " << classes.size() << " named");
  return 0;
}
