#pragma once
// LUM_API marks the classes and functions the shared library exports; everything else is hidden.
#if defined(_WIN32)
#if defined(LUM_BUILDING_LIBRARY)
#define LUM_API __declspec(dllexport)
#else
#define LUM_API
#endif
#else
#define LUM_API __attribute__((visibility("default")))
#endif
