// The three entry points that a component library exports and the kernel
// resolves by name when it loads the library. A component defines each with
// QSK_COMPONENT_EXPORT in front, so that the declarations below check its
// signatures.
#pragma once

#include <cstdint>
#include <string>

#include "qsk/framework_interfaces.h"
#include "qsk/sequence.h"
#include "qsk/smart_pointer.h"

#if defined(_WIN32)
#define QSK_COMPONENT_EXPORT extern "C" __declspec(dllexport)
#else
#define QSK_COMPONENT_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Creates the component's factories with `publisher` (which the kernel keeps
// holding). 0 on success; the kernel refuses the component otherwise.
QSK_COMPONENT_EXPORT std::int32_t QSK_Comp_Init(
    QSKSmartPointer<QSKIServicePublisherInterface>& publisher);
// The component's information text for `key`; empty for an unknown key.
// The framework fixes this signature: the kernel and the component are C++
// on both sides and extern "C" only keeps the name unmangled, so returning a
// C++ type is sound here.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
QSK_COMPONENT_EXPORT std::string QSK_Comp_Info(std::string key);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
// Fills `table` with the component's service version table.
QSK_COMPONENT_EXPORT void QSK_Get_ServiceVersionTable(QSKSequence<std::string>& table);

namespace QSK::Kernel {

using CompInitFunction = decltype(&QSK_Comp_Init);
using CompInfoFunction = decltype(&QSK_Comp_Info);
using ServiceVersionTableFunction = decltype(&QSK_Get_ServiceVersionTable);

inline constexpr const char* kCompInitName = "QSK_Comp_Init";
inline constexpr const char* kCompInfoName = "QSK_Comp_Info";
inline constexpr const char* kServiceVersionTableName = "QSK_Get_ServiceVersionTable";

}  // namespace QSK::Kernel
