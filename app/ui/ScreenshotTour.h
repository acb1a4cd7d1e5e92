// Renders the windows a user meets into PNG files, for the user manual's pictures
// and for a look at the program without a screen (scripts/screenshot.sh, under
// Xvfb): the "Options" dialog, the "Password Dialog", the "About" box, the
// "Devices Scan" window offering the devices found and while a menu downloads, the
// main window connected with a register selected, with its event list listing the
// devices' errors, and with its watch view streaming, the "Charts" window drawing
// the first register as it streams in, the "CAN debugger" capturing, the "ID
// programmer", and the tree of a CSV file loaded offline. The last three want the
// Advanced level. Closes the window at the end.
#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

class QDialog;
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
        Password,
        About,
        Connect,
        Connecting,
        Loaded,
        Reading,
        Browsing,
        Errors,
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
    void OpenModal(const char* actionName);
    // Grabs and closes the modal dialog; false while there is none yet.
    bool GrabModal(QDialog* modal, const char* name);
    void ListErrors();
    void GrabWithTallEventList(const char* name);
    QString CsvPath() const;

    MainWindow& window_;
    QString folder_;
    QTimer timer_;
    Step step_ = Step::Options;
    bool modalOpened_ = false;
    bool scanGrabbed_ = false;
    int choosingTicks_ = 0;
    int waited_ = 0;
    QTemporaryDir scratch_;  // the CSV file loaded offline
};

}  // namespace tessaline
