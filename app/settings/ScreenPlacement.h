// The stored place and size of the main window made usable on the screens there are:
// a damaged or foreign settings file must not put the window out of reach.
#pragma once

#include <vector>

#include "app/settings/Settings.h"

namespace tessaline {

// The part of a screen that windows may use, in desktop pixels.
struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A width or height below the default (the window's smallest) or beyond the screen
// is the default. A window whose top left corner lies on no screen starts at the
// default place on the first screen; then it is moved, as little as needed, to lie
// wholly within its screen. A splitter outside the window is the default. With no
// screens only the sizes are checked against the defaults.
WindowPlacement PlaceOnScreen(const WindowPlacement& stored, const std::vector<ScreenArea>& screens);

}  // namespace tessaline
