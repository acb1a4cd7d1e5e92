// The workbench's texts are UTF-8 strings; the windows show them as QString.
#pragma once

#include <QString>
#include <string>

namespace tessaline {

inline QString QtText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace tessaline
