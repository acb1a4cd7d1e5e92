// One frame as the frame debugger and the virtual bench's --verbose output show it,
// in UTF-8:
//   "<- L 0C 3F 00 ---- R 0|" + 8 x "   " + " |"          scan probe to node 12
//   "-> L 3F 05 21 ---- - 2| 34 12" + 18 spaces + " |4˙"  value from node 5
// Direction "<-" for frames the workbench sends, "->" for frames to node 63, "<>"
// between other nodes; priority T H M L; flag letters W R N Q; the remote-request
// letter; the data length; the data in hex, then as characters, "˙" for bytes
// below 0x20.
#pragma once

#include <string>

#include "app/UserPort.h"
#include "ucan.h"

namespace tessaline {

inline constexpr const char* kFrameMonitorHeader = "  Pri  Ds Sr Reg Fl RTR DLC     Data  Hex                ANSI";

std::string FrameMonitorLine(const CanFrame& frame, FrameDirection direction);
// The same line appended to text, for a writer of many lines.
void AppendFrameMonitorLine(std::string& text, const CanFrame& frame, FrameDirection direction);

}  // namespace tessaline
