// The wide entry point (linked with -municode): the C runtime splits the
// UTF-16 command line, so that no ANSI code page and no shell library comes
// between the command line and the program.
#include <cwchar>

#include "platform/program_main.h"
#include "wide_text.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(QSK::Platform::detail::toUtf8(argv[i]));
  return programMain(arguments);
}
