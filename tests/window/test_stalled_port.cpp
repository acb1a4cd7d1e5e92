// The window on an adapter that takes nothing: its driver's every write hangs. The
// scan and a burst of writes return at once, the event loop keeps turning, and the
// frames the send queue has no room for are counted in the status bar.
#include <QAction>
#include <QLabel>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "FakeDriver.h"
#include "HeldWrites.h"
#include "ModalDriver.h"
#include "TempWorkDir.h"
#include "WindowDriving.h"
#include "app/menus/PrintFormat.h"
#include "app/settings/SettingsLocation.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ProcessSetup.h"
#include "app/ui/ProgramVersion.h"

namespace tessaline {

namespace fs = std::filesystem;
using testing::FakeDriver;
using testing::HeldWrites;
using testing::MessageBoxCloser;
using testing::TempWorkDir;
using testing::window::Action;
using testing::window::Child;
using testing::window::LoopGapProbe;
using testing::window::WriteFile;

class TestStalledPort : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FixNumberFormat(); }

    void aStalledAdapterNeverStallsTheWindowAndItsRefusedFramesAreShown() {
        const TempWorkDir scratch;  // entered: the drivers read their files from there
        const fs::path& folder = scratch.path();
        WriteFile(folder / kSettingsFileName, "[Options]\nConnection=2\n");
        FakeDriver driver("libcorvane.so");
        MessageBoxCloser boxes;  // "No devices online" when the scan ends
        {
            MainWindow window(MainWindowSetup{folder, FAKE_DRIVER_DIR, ProgramVersionText(), {}});
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // After the window: it lets the held writes go before the window disconnects.
            HeldWrites held(driver);
            MenuItemType item;
            item.deviceId = 9;
            item.regId = 0x21;
            item.type = DataType::U16;
            item.printFormat = "%d";
            ParsePrintFormat(item);

            LoopGapProbe probe;
            Action(window, "Connect")->trigger();  // connects, then sends the 63 scan probes
            QVERIFY(window.Bench().Connected());
            QVERIFY(held.WaitUntilHolding());      // the first probe hangs in the driver
            constexpr int kWrites = 600;
            for (int i = 0; i < kWrites; ++i) window.Bench().WriteValue(item, std::to_string(i), false);
            QTRY_VERIFY_WITH_TIMEOUT(probe.Elapsed() > 600, 5000);
            probe.Stop();
            QVERIFY2(probe.LongestGap() < 50,
                     qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(probe.LongestGap())));

            const std::uint64_t refused = 63 + kWrites - 1 - FrameSender::kCapacity;
            QCOMPARE(window.Bench().Counters().sendRefused, refused);
            QTRY_COMPARE_WITH_TIMEOUT(Child<QLabel>(window, "DroppedFramesPanel")->text(),
                                      QStringLiteral("dropped: %1").arg(refused), 2000);
            held.Release();  // lets the disconnect on closing go through
            window.close();
        }
    }
};

}  // namespace tessaline

QTEST_MAIN(tessaline::TestStalledPort)
#include "test_stalled_port.moc"
