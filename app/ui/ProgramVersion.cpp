/*
 * Formats version text; %.2d pads the minor to at least two digits, so minor 7 gives "V1.07".
 */
#include "app/ui/ProgramVersion.h"

namespace tessaline {

QString VersionText(int major, int minor) { return QString::asprintf("V%d.%.2d", major, minor); }

QString ProgramVersionText() { return VersionText(TESSALINE_VERSION_MAJOR, TESSALINE_VERSION_MINOR); }

}  // namespace tessaline
