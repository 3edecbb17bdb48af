// The console of a GUI program: its parent's, a hidden borrowed one, or a debug console.
#pragma once

// Attaches to the parent's console or borrows a hidden one from a short-lived child, and
// binds standard output and error to it where they are not redirected already; under a
// debugger without a parent console, opens a visible console instead.
void SetUpConsole();

// Allocates a visible console and reopens standard output and error onto it.
void OpenDebugConsole();
