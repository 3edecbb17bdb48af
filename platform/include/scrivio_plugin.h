/* The export of a native plug-in's one registration call. */
#ifndef SCRIVIO_PLUGIN_H
#define SCRIVIO_PLUGIN_H

#include "scrivio_engine.h"

#if defined(_WIN32)
#  ifdef SCRIVIO_PLUGIN_BUILDING
#    define SCRIVIO_PLUGIN_API __declspec(dllexport)
#  else
#    define SCRIVIO_PLUGIN_API __declspec(dllimport)
#  endif
#else
#  define SCRIVIO_PLUGIN_API __attribute__((visibility("default")))
#endif

#endif /* SCRIVIO_PLUGIN_H */
