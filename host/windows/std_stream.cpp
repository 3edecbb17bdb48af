#include "std_stream.h"

#include <windows.h>

#include <io.h>

bool IsRedirectedHandle(void *handle)
{
    // -2: what a C runtime keeps for a standard stream it found no handle for at start-up.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || handle == reinterpret_cast<HANDLE>(-2))
        return false;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode))
        return false;
    // GetFileType fails on a handle that is not open; on a valid handle of a type it does not
    // know it returns FILE_TYPE_UNKNOWN too, but with no error.
    SetLastError(NO_ERROR);
    return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

bool IsRedirectedStream(FILE *stream)
{
    // A C runtime may give a stream it found no handle for the descriptor -2 instead.
    const int descriptor = _fileno(stream);
    return descriptor >= 0 && IsRedirectedHandle(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
}
