// The kernel of one dfwconfig run: the framework services, the loaded
// component and its reader service.
#pragma once

#include <string>

#include "framework/remoting/dfw/generated/dfwconfigfindings_interface.h"
#include "framework/remoting/dfw/generated/dfwconfigreader_interface.h"
#include "qsk/component_host.h"
#include "qsk/smart_pointer.h"

namespace QSK::Tools::DfwConfig {

// The component library in the component directory relative to the tool
// (<exe dir>/../lib/<multiarch>/qsk/components/<module>; on Windows
// <exe dir>/<module>), in the build tree and in an installed tree alike.
std::string defaultComponentPath();
// The message tables installed with the tool: <exe dir>/../share/qsk/messages.
std::string messageDirectory();

// One service object of the reader, seen through its two interfaces; holds
// a reference on each.
struct ReaderObject {
  QSKSmartPointer<Framework::Remoting::QSKIDfwConfigReaderInterface> reader;
  // Null when the component offers no findings beside the reader.
  QSKSmartPointer<Framework::Remoting::QSKIDfwConfigFindingsInterface> findings;
};

// REQUIRES: one session per process (it is the process's kernel). Used from
// one thread.
class ComponentSession {
 public:
  // Registers the standard framework services, with message tables searched
  // in `messageDirectory`.
  explicit ComponentSession(const std::string& messageDirectory);
  // REQUIRES: every ReaderObject of this session is gone.
  ~ComponentSession() = default;
  ComponentSession(const ComponentSession&) = delete;
  ComponentSession& operator=(const ComponentSession&) = delete;

  // Loads the component library at `path` (a relative path is taken from the
  // working directory, never searched for). On failure returns false and
  // stores a text naming the path and the loader's reason in `error`.
  bool load(const std::string& path, std::string& error);
  // QSK_Comp_Info of the loaded component.
  std::string info(const std::string& key) const { return host_.componentInfo(key); }
  // A new service object of the reader (a fresh read state: the RSM service
  // table lives on one object), narrowed to both interfaces. On failure
  // returns false, leaves `object` empty and stores why in `error`.
  bool newReader(ReaderObject& object, std::string& error);

 private:
  std::string path_;
  QSK::Kernel::ComponentHost host_;
};

}  // namespace QSK::Tools::DfwConfig
