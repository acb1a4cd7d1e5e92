// The main window's tools: "Get data file", "Set data file", "Debugger" and
// "ID programmer".
#include <QAction>

#include "app/ui/DataFileCommands.h"
#include "app/ui/FrameDebugger.h"
#include "app/ui/IdProgrammerDialog.h"
#include "app/ui/MainWindow.h"

namespace tessaline {

void MainWindow::CreateTools() {
    debugger_ = new FrameDebugger(this);
    // The debugger lives as long as the window, longer than the bench that reports to it.
    user_.SetFrameMonitor(debugger_);
    connect(menu_.debugger, &QAction::triggered, this, [this] {
        debugger_->show();
        debugger_->raise();
    });
    idProgrammer_ = new IdProgrammerDialog(bench_, [this] { return CurrentNode(); }, this);
    connect(menu_.idProgrammer, &QAction::triggered, this, [this] { idProgrammer_->exec(); });
    dataFiles_ = new DataFileCommands(bench_, *tree_, *status_, this);
    connect(menu_.getDataFile, &QAction::triggered, dataFiles_, &DataFileCommands::GetDataFile);
    connect(menu_.setDataFile, &QAction::triggered, dataFiles_, &DataFileCommands::SetDataFile);
    connect(dataFiles_, &DataFileCommands::RunningChanged, this,
            [this](bool running) { menu_.ShowTransferRunning(bench_.Connected(), running); });
}

}  // namespace tessaline
