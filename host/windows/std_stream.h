// Whether a standard stream already leads somewhere of its own: a file, a pipe or a device.
#pragma once

#include <cstdio>

// True for a valid handle that is not a console's: a file, a pipe or a device. False for no
// handle, an invalid or closed one, and a console's.
bool IsRedirectedHandle(void *handle);

// Whether the operating-system handle under a C runtime stream (stdout, stderr) is redirected.
bool IsRedirectedStream(FILE *stream);
