// The text of a configuration file as the configuration manager reads it,
// for programs that show parts of a file the manager has loaded or refused.
#pragma once

#include <string>

#include "qsk/services/standard_services.h"

namespace QSK::Services {

// Turns `text`, the bytes of a configuration file, into its text in UTF-8,
// as the configuration manager converts it before parsing: a UTF-16 file or
// one in the encoding its XML declaration names is converted (without its
// byte-order mark), a UTF-8 one kept as it is. Lines and characters are
// those of the file, so the lines and columns of the manager's messages
// point into the result. False when the manager would refuse the file's encoding;
// `text` then holds what of it could be read (up to bytes that are no
// character, or the bytes unchanged when the encoding is not known).
QSK_SERVICES_API bool decodeConfigurationText(std::string& text);

}  // namespace QSK::Services
