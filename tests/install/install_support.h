// Helpers of the install suite: the installed tree and the packages that the
// suite's fixtures made, and what dfwconfig --help lists.
#pragma once

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace QSK::Testing {

// The prefix that `cmake --install --strip` filled for this run.
std::string installPrefix();
// The .deb of `package` (e.g. "qsk-dfwconfig") that cpack made for this run;
// empty when there is none.
std::string packageFile(const std::string& package);
// Unpacks `deb` into `root` with dpkg-deb -x.
ProcessResult unpackPackage(const std::string& deb, const std::string& root);

// Expects that `tool` finds every library it needs, the component's
// included, at the first place that the dynamic loader tries, in a read of
// each kind of file.
void expectLibrariesFoundAtTheFirstTry(const std::string& tool);

// The option names ("-q", "--quiet", ...) and command words of the text of
// `dfwconfig --help`, in the order listed.
struct HelpListing {
  std::vector<std::string> options;
  std::vector<std::string> commands;
};
HelpListing listHelp(const std::string& help);

}  // namespace QSK::Testing
