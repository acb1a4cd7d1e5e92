/*
 * The steps run in order: choose the screen, settle the sizes, then slide the position using those
 * sizes. The splitter is checked last, against the final height.
 */
#include "app/settings/ScreenPlacement.h"

#include <algorithm>

namespace tessaline {

namespace {

bool Contains(const ScreenArea& screen, int x, int y) {
    // Left and top edges count as on the screen; the right and bottom edges do not.
    return x >= screen.left && x < screen.left + screen.width && y >= screen.top && y < screen.top + screen.height;
}

// Example: default 800, screen 1024. A size of 1200 or 600 gives 800, and 900 stays. On a screen
// narrower than the default, only the default fits.
int Fitted(int size, int fallback, int room) { return size < fallback || size > std::max(room, fallback) ? fallback : size; }

// The start of a span of size within [start, start + room), moved as little as needed.
int Within(int at, int size, int start, int room) { return std::max(start, std::min(at, start + room - size)); }

}  // namespace

WindowPlacement PlaceOnScreen(const WindowPlacement& stored, const std::vector<ScreenArea>& screens) {
    const WindowPlacement defaults;
    WindowPlacement placed = stored;
    if (screens.empty()) {
        placed.width = std::max(stored.width, defaults.width);
        placed.height = std::max(stored.height, defaults.height);
    } else {
        const auto onScreen = std::find_if(screens.begin(), screens.end(),
                                           [&](const ScreenArea& s) { return Contains(s, stored.left, stored.top); });
        // Only the corner's screen is used for sizes and clamping, even if the window also spans
        // another screen.
        const ScreenArea& screen = onScreen != screens.end() ? *onScreen : screens.front();
        if (onScreen == screens.end()) {
            placed.left = screen.left + defaults.left;
            placed.top = screen.top + defaults.top;
        }
        placed.width = Fitted(stored.width, defaults.width, screen.width);
        placed.height = Fitted(stored.height, defaults.height, screen.height);
        placed.left = Within(placed.left, placed.width, screen.left, screen.width);
        placed.top = Within(placed.top, placed.height, screen.top, screen.height);
    }
    // The splitter is compared with the corrected height, not the stored one.
    if (placed.splitter < 0 || placed.splitter > placed.height) placed.splitter = defaults.splitter;
    return placed;
}

}  // namespace tessaline
