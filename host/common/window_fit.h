#pragma once

// Where the host opens its window: the wanted rectangle where the screen's work area (the
// screen less its task bars and panels) holds it; otherwise shrunk to fit the area, keeping its
// aspect, and placed inside it, but never below the minimum size at which every control can
// still be reached. All values in the same pixels (logical or physical, as the caller has them).
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect &) const = default;
};

struct WindowSize {
    int width = 0;
    int height = 0;
};

// frameAllowance: room kept below the window when it must shrink, for the title bar a window
// manager adds outside the window's own size (0 where the size includes the frame).
WindowRect FitWindow(const WindowRect &wanted, const WindowRect &workArea, WindowSize minimum, int frameAllowance = 0);
