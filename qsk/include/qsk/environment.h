// The framework environment: entries set by the host over the process
// environment. Thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "qsk/export.h"
#include "qsk/sequence.h"

// The entry set by the host for `key`, else the process environment variable
// of that name, else the empty text.
QSK_KERNEL_API std::string getQSKEnvValue_22_9(std::string_view key);
// getQSKEnvValue_22_9(key) split at the platform's path-list separator, empty
// pieces dropped, followed by the values appended with appendQSKEnv_22_9.
QSK_KERNEL_API QSKSequence<std::string> getQSKEnv_22_9(std::string_view key);

// Host API. Sets the entry `key`, which then wins over the process environment.
QSK_KERNEL_API void setQSKEnvValue_22_9(const std::string& key, const std::string& value);
// Appends `value` to the list that getQSKEnv_22_9(key) returns.
QSK_KERNEL_API void appendQSKEnv_22_9(const std::string& key, const std::string& value);
// Forgets every entry set or appended by the host.
QSK_KERNEL_API void clearQSKEnv_22_9();
