// Pimbrel: the test program of the remote-control library. Run it in the folder
// that holds FARROWMEDE.CSV (and, for the serial adapter, CORVANE.INI).
#include <QApplication>

#include "LibraryApi.h"
#include "PimbrelWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("Pimbrel");
    pimbrel::LibraryApi library;
    pimbrel::PimbrelWindow window(library);
    window.show();
    const int result = app.exec();
    // The library keeps the bus open across calls; close it before the process ends.
    library.Disconnect();
    return result;
}
