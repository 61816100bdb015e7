#pragma once

// The library is built with hidden visibility; only what carries this macro is exported.
#if defined(_WIN32)
#define CFAPI_BRIDGE_EXPORT __declspec(dllexport)
#else
#define CFAPI_BRIDGE_EXPORT __attribute__((visibility("default")))
#endif
