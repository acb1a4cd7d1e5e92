// Renders the windows a user meets into PNG files, for the documentation and for a
// look at the program without a screen (scripts/screenshot.sh, under Xvfb): the
// "Options" dialog, the "Devices Scan" window while a menu downloads, the main
// window connected with a register selected, the "CAN debugger" capturing, the
// "ID programmer", and the tree of a CSV file loaded offline. The last three want
// the Advanced level. Closes the window at the end.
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
        Capturing,
        IdProgrammer,
        Offline,
        OfflineLoading,
        Done
    };
    void Next();
    void Grab(QWidget* widget, const QString& name);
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
