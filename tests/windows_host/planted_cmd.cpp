// Planted as "cmd.exe" in the program's folder by a test, where a search by name alone would
// find it first. It records that it was started and ends; being a GUI program it opens no
// console, so a host that started it would also wait for a console in vain. The test
// catches either.
#include "record.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    record("planted-interpreter-ran");
    return 0;
}
