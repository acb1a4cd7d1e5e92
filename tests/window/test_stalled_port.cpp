// The window on an adapter that takes nothing: its driver's every write hangs. The
// scan and a burst of writes return at once, the event loop keeps turning, and the
// frames the send queue has no room for are counted in the status bar.
#include <QAction>
#include <QLabel>
#include <QTest>
#include <algorithm>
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
using testing::window::HasEvent;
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

            // Disconnect while the adapter still takes nothing: the window goes on at
            // once, without Connect, and the adapter closes once its frames are out.
            LoopGapProbe closing;
            Action(window, "Disconnect1")->trigger();
            QVERIFY(!window.Bench().Connected());
            QVERIFY(window.Bench().Closing());
            QVERIFY(!Action(window, "Connect")->isEnabled());
            QTRY_VERIFY_WITH_TIMEOUT(closing.Elapsed() > 300, 5000);
            QVERIFY2(window.Bench().Closing(), "the first probe still hangs, and the close behind it");
            QVERIFY(!HasEvent(window, QStringLiteral("Disconnected")));
            held.Release();
            QTRY_VERIFY_WITH_TIMEOUT(!window.Bench().Closing(), 5000);
            closing.Stop();
            QVERIFY2(closing.LongestGap() < 50,
                     qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(closing.LongestGap())));
            QTRY_VERIFY(Action(window, "Connect")->isEnabled());
            QVERIFY(HasEvent(window, QStringLiteral("Disconnected")));

            // Every frame queued went out before the adapter closed, or was counted.
            const auto calls = driver.Calls();
            const auto reset = std::find(calls.begin(), calls.end(), "UcanResetCan");
            QVERIFY(std::find(reset, calls.end(), "UcanWriteCanMsg") == calls.end());
            QVERIFY(std::find(reset, calls.end(), "UcanDeinitHwConnectControl") != calls.end());
            QCOMPARE(driver.writtenCount() + window.Bench().Counters().sendRefused, std::uint64_t{63 + kWrites});
            window.close();
        }
    }

    // Closing the window while the adapter of a disconnect still closes: the
    // window waits for it, so no adapter stays open behind the program.
    void closingWhileTheAdapterClosesClosesIt() {
        const TempWorkDir scratch;
        const fs::path& folder = scratch.path();
        WriteFile(folder / kSettingsFileName, "[Options]\nConnection=2\n");
        FakeDriver driver("libcorvane.so");
        MessageBoxCloser boxes;
        MainWindow window(MainWindowSetup{folder, FAKE_DRIVER_DIR, ProgramVersionText(), {}});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        HeldWrites held(driver, std::chrono::milliseconds(300));  // a slow adapter, not a dead one
        Action(window, "Connect")->trigger();
        QVERIFY(held.WaitUntilHolding());
        Action(window, "Disconnect1")->trigger();
        QVERIFY(window.Bench().Closing());
        window.close();
        QVERIFY(!window.Bench().Closing());
        QCOMPARE(driver.Calls().back(), std::string("UcanDeinitHwConnectControl"));
        // Past the flush limit the probes left were dropped, and counted.
        QVERIFY(window.Bench().Counters().sendRefused > 0);
        QCOMPARE(driver.writtenCount() + window.Bench().Counters().sendRefused, std::uint64_t{63});
    }
};

}  // namespace tessaline

QTEST_MAIN(tessaline::TestStalledPort)
#include "test_stalled_port.moc"
