// tessaline: the workbench program.
//   tessaline [--settings-dir DIR]
// DIR (or the environment variable TESSALINE_SETTINGS_DIR) replaces the settings
// folder, so a scratch copy of tessaline.ini and CORVANE.INI can be used, as
// scripts/run.sh does; by default the folder is the program's own when writable.
#include <QApplication>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/buslink/DriverLibrary.h"
#include "app/settings/SettingsLocation.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ProcessSetup.h"
#include "app/ui/ProgramVersion.h"
#include "app/ui/QuitOnSignals.h"
#include "app/ui/ScreenshotTour.h"

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> ChosenSettingsFolder(const QStringList& arguments) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--settings-dir"));
    if (at >= 0 && at + 1 < arguments.size()) return fs::path(arguments[at + 1].toStdString());
    if (const char* folder = std::getenv("TESSALINE_SETTINGS_DIR"); folder != nullptr && *folder != '\0')
        return fs::path(folder);
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tessaline::FixNumberFormat();
    tessaline::SetApplicationLook();

    std::error_code error;
    // Made absolute before it becomes the working directory.
    const fs::path folder =
        fs::absolute(ChosenSettingsFolder(QApplication::arguments()).value_or(tessaline::LocateSettingsFolder()), error);
    fs::create_directories(folder, error);
    // The serial driver reads CORVANE.INI from the working directory. A folder that
    // cannot be used leaves the defaults in force; the window says so in its event list.
    fs::current_path(folder, error);
    if (error) std::cerr << "tessaline: cannot use the settings folder " << folder << ": " << error.message() << '\n';

    tessaline::MainWindow window({folder, tessaline::ProgramDirectory(), tessaline::ProgramVersionText(),
                                  tessaline::ProgramFolder() / "manual" / "index.html"});
    new tessaline::QuitOnSignals(&window);
    window.show();
    if (const char* shots = std::getenv("TESSALINE_SCREENSHOTS"); shots != nullptr && *shots != '\0')
        new tessaline::ScreenshotTour(window, shots);
    return application.exec();
}
