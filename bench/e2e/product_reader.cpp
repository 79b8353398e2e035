// Our product in-process: the read operation through the loaded component,
// repeated on one service object (every read re-reads the file). With
// --findings the reads also collect their findings, as dfwconfig has them
// do, so that the two runs show what collecting costs.
//
//   product_reader [--findings] rsm|ncc|dsc|sdc FILE REPEATS
#include <unicode/unistr.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/e2e/timing.h"
#include "framework/remoting/dfw/generated/dfwconfigfindings_interface.h"
#include "framework/remoting/dfw/generated/dfwconfigreader_interface.h"
#include "platform/platform.h"
#include "qsk/component_host.h"
#include "qsk/services/standard_services.h"
#include "qsk/smart_pointer.h"

namespace {

using namespace QSK::Framework::Remoting;

// One pointer-to-member type for the read operations, which differ only in the record they fill
// in, so that measure can time each of them with the same code.
template <typename Record>
using Read = QSKResult_22_9 (QSKIDfwConfigReaderInterface::*)(icu::UnicodeString&,
                                                              QSKSequence<Record>&);

// The findings of the current read when they are collected.
QSKSequence<ConfigFinding> findings;

template <typename Record>
void measure(QSKIDfwConfigReaderInterface& reader, Read<Record> read, const std::string& path,
             int repeats) {
  QSK::Bench::reportMedian(repeats, [&] {
    // Each run starts without the findings of the run before; the clearing lies inside the timed
    // work and counts towards the median.
    findings.setLength(0);
    icu::UnicodeString fileName = icu::UnicodeString::fromUTF8(path);
    // A new sequence per run, so its growth and its release are both timed.
    QSKSequence<Record> records;
    const QSKResult_22_9 result = (reader.*read)(fileName, records);
    if (!result.ok()) {
      std::fprintf(stderr, "product_reader: %s\n", result.toString(0, 1).c_str());
      std::exit(1);
    }
    // Printed as records= for the last run.
    return records.length();
  });
}

}  // namespace

int main(int argc, char** argv) {
  const bool collecting = argc > 1 && std::string_view(argv[1]) == "--findings";
  if (collecting) {
    // Shifts the flag away so that the check and the indexes below fit both forms: "--findings rsm
    // f.xml 5" goes from argc 5 to 4, with "rsm" at argv[1] again.
    --argc;
    ++argv;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: product_reader [--findings] rsm|ncc|dsc|sdc FILE REPEATS\n");
    return 2;
  }
  const std::string_view kind = argv[1];
  const std::string exeDir = QSK::Platform::executableDirectory();
  QSK::Kernel::ComponentHost host;
  QSK::Services::StandardServiceOptions options;
  options.messageDirectories.push_back(exeDir + "/../share/qsk/messages");
  QSK::Services::registerStandardServices(host, options);
  const QSKResult_22_9 loaded = host.loadComponent(QSK_DFW_COMPONENT);
  if (!loaded.ok()) {
    std::fprintf(stderr, "product_reader: %s\n", loaded.toString(0, 1).c_str());
    // Status 3 tells a component that did not load from wrong usage (2) and a failed read (1).
    return 3;
  }
  {
    // The inner scope ends the lives of service and reader before unloadComponent runs.
    QSKResult_22_9 granted;
    QSKIService service = host.getService(kDfwConfigReaderServiceName, "", granted);
    QSKSmartPointer<QSKIDfwConfigReaderInterface> reader =
        narrow<QSKIDfwConfigReaderInterface>(service);
    // Registered once, before the timed runs, on the service that also does the reading; the
    // sequence is at namespace scope and so outlives the reader.
    if (collecting) narrow<QSKIDfwConfigFindingsInterface>(service)->collect_findings(&findings);
    // Text that is not a number gives 0, which reportMedian raises to one run.
    const int repeats = std::atoi(argv[3]);
    if (kind == "rsm") {
      measure<RSMService>(*reader, &QSKIDfwConfigReaderInterface::read_rsm, argv[2], repeats);
    } else if (kind == "ncc") {
      measure<NodeClassInfo>(*reader, &QSKIDfwConfigReaderInterface::read_ncc, argv[2], repeats);
    } else if (kind == "dsc") {
      measure<SDAddrInfo>(*reader, &QSKIDfwConfigReaderInterface::read_dsc, argv[2], repeats);
    } else {
      measure<RKPathInfo>(*reader, &QSKIDfwConfigReaderInterface::read_sdc, argv[2], repeats);
    }
  }
  host.unloadComponent();
  return 0;
}
