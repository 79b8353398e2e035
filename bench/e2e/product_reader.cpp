// Our product in-process: the read operation through the loaded component,
// repeated on one service object (every read re-reads the file).
//
//   product_reader rsm|ncc|dsc|sdc FILE REPEATS
#include <unicode/unistr.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/e2e/timing.h"
#include "framework/remoting/dfw/generated/dfwconfigreader_interface.h"
#include "platform/platform.h"
#include "qsk/component_host.h"
#include "qsk/services/standard_services.h"
#include "qsk/smart_pointer.h"

namespace {

using namespace QSK::Framework::Remoting;

template <typename Record>
using Read = QSKResult_22_9 (QSKIDfwConfigReaderInterface::*)(icu::UnicodeString&,
                                                              QSKSequence<Record>&);

template <typename Record>
void measure(QSKIDfwConfigReaderInterface& reader, Read<Record> read, const std::string& path,
             int repeats) {
  QSK::Bench::reportMedian(repeats, [&] {
    icu::UnicodeString fileName = icu::UnicodeString::fromUTF8(path);
    QSKSequence<Record> records;
    const QSKResult_22_9 result = (reader.*read)(fileName, records);
    if (!result.ok()) {
      std::fprintf(stderr, "product_reader: %s\n", result.toString(0, 1).c_str());
      std::exit(1);
    }
    return records.length();
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: product_reader rsm|ncc|dsc|sdc FILE REPEATS\n");
    return 2;
  }
  const std::string_view kind = argv[1];
  const std::string exeDir = QSK::Platform::executableDirectory();
  QSK::Kernel::ComponentHost host;
  QSK::Services::StandardServiceOptions options;
  options.messageDirectories.push_back(exeDir + "/../share/qsk/messages");
  QSK::Services::registerStandardServices(host, options);
  const QSKResult_22_9 loaded = host.loadComponent(exeDir + "/../lib/libDfwConfigReader.so");
  if (!loaded.ok()) {
    std::fprintf(stderr, "product_reader: %s\n", loaded.toString(0, 1).c_str());
    return 3;
  }
  {
    QSKResult_22_9 granted;
    QSKIService service = host.getService(kDfwConfigReaderServiceName, "", granted);
    QSKSmartPointer<QSKIDfwConfigReaderInterface> reader =
        narrow<QSKIDfwConfigReaderInterface>(service);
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
