// The program's version as the window and the About box show it.
#pragma once

#include <QString>

namespace tessaline {

// "V" and major.minor with two minor digits: 2.3 gives "V2.03".
QString VersionText(int major, int minor);
// The version the build gives the program.
QString ProgramVersionText();

}  // namespace tessaline
