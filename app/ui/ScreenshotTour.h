// Renders the windows a user meets into PNG files, for the documentation and for a
// look at the program without a screen (scripts/screenshot.sh, under Xvfb): the
// "Options" dialog, the "Devices Scan" window while a menu downloads, the main
// window connected with a register selected, its watch view with rows streaming,
// the "Charts" window drawing the first register as it streams in, the "CAN
// debugger" capturing, the "ID programmer", and the tree of a CSV file loaded
// offline. The last three want the Advanced level. Closes the window at the end.
#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

class QWidget;

namespace tessaline {

class MainWindow;

class ScreenshotTour : public QObject {
    Q_OBJECT

public:
    ScreenshotTour(MainWindow& window, const QString& folder);

private:
    enum class Step {
        Options,
        Connect,
        Connecting,
        Loaded,
        Reading,
        Browsing,
        Watching,
        Charting,
        Capturing,
        IdProgrammer,
        Offline,
        OfflineLoading,
        Done
    };
    void Next();
    void StartChart();
    void Grab(QWidget* widget, const QString& name);
    void WatchRegisters();
    void StartCapturing();
    QString CsvPath() const;

    MainWindow& window_;
    QString folder_;
    QTimer timer_;
    Step step_ = Step::Options;
    bool optionsOpened_ = false;
    bool scanGrabbed_ = false;
    int waited_ = 0;
    QTemporaryDir scratch_;  // the CSV file loaded offline
};

}  // namespace tessaline
