// The start-up floor of a program that hosts the component as the framework
// kernel does: linked with the kernel and services libraries, it loads the
// component of the build (the platform's loader binds it whole, at once) and
// unloads it again; it initialises nothing and reads nothing.
#include <string>

#include "platform/platform.h"

int main() {
  std::string error;
  return QSK::Platform::DynamicLibrary::open(QSK_DFW_COMPONENT, error) ? 0 : 1;
}
