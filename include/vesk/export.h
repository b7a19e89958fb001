// VESK_API marks what the shared library exports: the documented C++ interface and the C
// interface. Everything else in the library is built with hidden visibility, so programs
// cannot come to depend on internals and the dynamic symbol table stays small.
#ifndef VESK_EXPORT_H
#define VESK_EXPORT_H

#if defined(_WIN32)
#  if defined(VESK_BUILDING_SHARED)
#    define VESK_API __declspec(dllexport)
#  else
#    define VESK_API
#  endif
#elif defined(__GNUC__)
#  define VESK_API __attribute__((visibility("default")))
#else
#  define VESK_API
#endif

#endif
