// read_node_classes NCC-FILE: reads a node-class file through the installed
// configuration-reader component, as any framework client does, and prints
// one line per node class: its name, a colon and the record's fields.
//
// Exit status: 0 read, 1 the read failed (its text on standard error),
// 2 bad usage, 3 the component or its service could not be had.
#include <unicode/unistr.h>

#include <exception>
#include <iostream>
#include <string>

#include "framework/remoting/dfw/generated/dfwconfigreader_interface.h"
#include "qsk/component_host.h"
#include "qsk/services/standard_services.h"
#include "qsk/smart_pointer.h"

namespace {

using QSK::Framework::Remoting::NodeClassInfo;
using QSK::Framework::Remoting::QSKIDfwConfigReaderInterface;

void print(const NodeClassInfo& record) {
  std::cout << record.nodeClass << ": maxProcesses=" << record.maxProcesses
            << " numProcesses=" << record.numProcesses << " spareCount=" << record.spareCount
            << " totProcesses=" << record.totProcesses << " description=\"" << record.description
            << "\"\n";
}

// Obtains the reader service from `host`, narrows it and reads `file`. The
// reader's reference is released here, before the host unloads the component.
int readNodeClasses(QSK::Kernel::ComponentHost& host, const std::string& file) {
  QSKResult_22_9 result;
  const QSKIService service =
      host.getService(QSK::Framework::Remoting::kDfwConfigReaderServiceName, "", result);
  if (!result.ok() || !service) {
    std::cerr << "read_node_classes: no reader service: " << result.toString(0, 1) << "\n";
    return 3;
  }
  QSKSmartPointer<QSKIDfwConfigReaderInterface> reader;
  try {
    reader = narrow<QSKIDfwConfigReaderInterface>(service);
  } catch (const std::exception& e) {
    std::cerr << "read_node_classes: " << e.what() << "\n";
    return 3;
  }

  icu::UnicodeString fileName = icu::UnicodeString::fromUTF8(file);
  QSKSequence<NodeClassInfo> records;
  result = reader->read_ncc(fileName, records);
  if (!result.ok()) {
    std::cerr << "read_node_classes: " << result.toString(0, 1) << "\n";
    return 1;
  }
  for (const NodeClassInfo& record : records) print(record);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: read_node_classes NCC-FILE\n";
    return 2;
  }
  QSK::Kernel::ComponentHost host;
  QSK::Services::StandardServiceOptions services;
  services.messageDirectories.push_back(QSK_MESSAGE_DIR);
  QSK::Services::registerStandardServices(host, services);

  const QSKResult_22_9 loaded = host.loadComponent(QSK_COMPONENT_FILE);
  if (!loaded.ok()) {
    std::cerr << "read_node_classes: " << loaded.toString(0, 1) << "\n";
    return 3;
  }
  return readNodeClasses(host, argv[1]);
}
