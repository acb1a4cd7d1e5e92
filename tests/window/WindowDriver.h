// What the window tests share to drive the workbench window: files, its named
// children and its menu entries.
#pragma once

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tessaline::testing {

inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The menu entry, or the entry that opens the submenu of that name.
inline QAction* Action(QWidget& window, const char* name) {
    for (QAction* action : window.findChildren<QAction*>(QString::fromLatin1(name))) {
        if (action->menu() == nullptr) return action;
    }
    return window.findChild<QMenu*>(QString::fromLatin1(name))->menuAction();
}

template <typename T>
T* Child(QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) qFatal("no %s", name);
    return child;
}

}  // namespace tessaline::testing
