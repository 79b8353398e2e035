#include "tools/dfwconfig/component_session.h"

#include <exception>

#include "platform/platform.h"
#include "qsk/services/standard_services.h"

namespace QSK::Tools::DfwConfig {
namespace {

// Relative to the tool's directory; set by the build from the install layout.
// The directory is asked for once: the component and the message tables are
// both found from it, and the kernel builds the link's text anew each time.
std::string besideTool(const char* relative) {
  static const std::string toolDirectory = QSK::Platform::executableDirectory();
  return QSK::Platform::joinPath(toolDirectory, relative);
}

}  // namespace

std::string defaultComponentPath() { return besideTool(DFWCONFIG_COMPONENT_FROM_BIN); }

std::string messageDirectory() { return besideTool(DFWCONFIG_MESSAGES_FROM_BIN); }

ComponentSession::ComponentSession(const std::string& messageDirectory) {
  QSK::Services::StandardServiceOptions services;
  services.messageDirectories.push_back(messageDirectory);
  QSK::Services::registerStandardServices(host_, services);
}

bool ComponentSession::load(const std::string& path, std::string& error) {
  // A bare file name would make the loader search its library path.
  path_ = QSK::Platform::absolutePath(path);
  const QSKResult_22_9 result = host_.loadComponent(path_);
  if (result.ok()) return true;
  // The kernel's text names the path and the loader's reason.
  error = result.toString(0, 0);
  return false;
}

bool ComponentSession::newReader(ReaderObject& object, std::string& error) {
  object = ReaderObject();
  QSKResult_22_9 result;
  const QSKIService service =
      host_.getService(Framework::Remoting::kDfwConfigReaderServiceName, "", result);
  if (!result.ok() || !service) {
    error = "the component " + path_ + " does not serve " +
            Framework::Remoting::kDfwConfigReaderServiceName + ": " + result.toString(0, 1);
    return false;
  }
  try {
    object.reader = narrow<Framework::Remoting::QSKIDfwConfigReaderInterface>(service);
  } catch (const std::exception& e) {
    error = "the service " + std::string(Framework::Remoting::kDfwConfigReaderServiceName) +
            " of " + path_ + ": " + e.what();
    return false;
  }
  // Without findings the reads still work; only their diagnostics are fewer.
  object.findings.assignInterface(service.getRaw(), false);
  return true;
}

}  // namespace QSK::Tools::DfwConfig
