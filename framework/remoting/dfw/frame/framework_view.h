// The component's view of the framework: the kernel-library declarations and
// the framework service interfaces the component uses. Include this rather
// than the SDK headers one by one.
#pragma once

#include "qsk/environment.h"
#include "qsk/exception.h"
#include "qsk/factory.h"
#include "qsk/framework_interfaces.h"
#include "qsk/kernel_access.h"
#include "qsk/recursive_mutex.h"
#include "qsk/result.h"
#include "qsk/sequence.h"
#include "qsk/service_access.h"
#include "qsk/service_info.h"
#include "qsk/service_interface.h"
#include "qsk/services/configuration.h"
#include "qsk/services/logger.h"
#include "qsk/services/messages.h"
#include "qsk/services/regexp.h"
#include "qsk/services/system_utils.h"
#include "qsk/smart_pointer.h"
#include "qsk/string_utility.h"
#include "qsk/type_code.h"
#include "qsk/uuid.h"
