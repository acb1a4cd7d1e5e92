// The balls of the event list, one per status: green, yellow, red, grey.
#pragma once

#include <QIcon>

namespace tessaline {

inline constexpr int kStatusIconCount = 4;

// A null icon for a status without a ball.
QIcon StatusIcon(int status);

}  // namespace tessaline
