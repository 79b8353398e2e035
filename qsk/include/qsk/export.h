// Symbol visibility of the kernel utility library. Everything is hidden by
// default (-fvisibility=hidden); QSK_KERNEL_API marks what the library exports.
#pragma once

#if defined(_WIN32)
#if defined(QSK_KERNEL_BUILD)
#define QSK_KERNEL_API __declspec(dllexport)
#else
#define QSK_KERNEL_API __declspec(dllimport)
#endif
#else
#define QSK_KERNEL_API __attribute__((visibility("default")))
#endif
