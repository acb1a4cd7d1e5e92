// Reports from worker threads reach the GUI thread queued and in order, frame echoes
// reach the frame monitor at once; a worker waiting for the GUI thread is released
// when the window starts closing.
#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <thread>
#include <vector>

#include "app/ui/GuiUserPort.h"
#include "ModalDriver.h"

namespace tessaline {

class GuiUserPortTest : public QObject {
    Q_OBJECT

private slots:
    void reportsFromWorkersArriveOnTheGuiThreadInTheirOrder() {
        GuiUserPort port;
        QStringList received;
        bool allOnGuiThread = true;
        // Each delivery checks that it runs on this test object's thread and appends its text in
        // the order of arrival.
        const auto record = [&](const QString& text) {
            allOnGuiThread = allOnGuiThread && QThread::currentThread() == thread();
            received << text;
        };
        connect(&port, &GuiUserPort::eventAdded, this, [&](quint8, quint8, const QString& text) { record(text); });
        // Both signals feed one list, so the order is checked across events and status texts
        // together.
        connect(&port, &GuiUserPort::statusTextChanged, this, [&](const QString& text) { record(text); });

        constexpr int kThreads = 4;
        constexpr int kReports = 200;
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t) {
            workers.emplace_back([&port, t] {
                for (int i = 0; i < kReports; ++i) {
                    const std::string text = std::to_string(t) + ":" + std::to_string(i);
                    // Each worker sends "t:i" texts, with even i as events and odd i as status
                    // texts.
                    if (i % 2 == 0) port.AddEvent(kEventSuccess, kSourceUser, text);
                    if (i % 2 == 1) port.SetStatusText(text);
                }
            });
        }
        // The workers finish while this thread serves no events: nobody waited for it.
        for (auto& worker : workers) worker.join();
        // Nothing has arrived yet, because the reports are queued and not delivered on the
        // workers' threads.
        QVERIFY(received.isEmpty());

        QTRY_COMPARE_WITH_TIMEOUT(received.size(), kThreads * kReports, 5000);
        QVERIFY(allOnGuiThread);
        std::vector<int> next(kThreads, 0);
        for (const QString& text : received) {
            const int t = text.section(':', 0, 0).toInt();
            const int i = text.section(':', 1).toInt();
            // Within one worker, the indices must come back 0, 1, 2 in turn, whichever signal
            // carried them; how the four workers interleave is not checked.
            QCOMPARE(i, next[static_cast<std::size_t>(t)]);
            ++next[static_cast<std::size_t>(t)];
        }
    }

    void reportsFromTheGuiThreadTakeEffectAtOnce() {
        GuiUserPort port;
        QSignalSpy events(&port, &GuiUserPort::eventAdded);
        QSignalSpy texts(&port, &GuiUserPort::statusTextChanged);
        port.AddEvent(kEventError, 12, "Pump fault");
        port.SetStatusText("No CAN errors");
        // Called from the GUI thread, both signals are emitted at once: the spies see them without
        // the event loop running.
        QCOMPARE(events.size(), 1);
        // The event's status and source arrive as given, with kEventError as 2 and source 12.
        QCOMPARE(events[0][0].value<quint8>(), quint8{2});
        QCOMPARE(events[0][1].value<quint8>(), quint8{12});
        QCOMPARE(events[0][2].toString(), QStringLiteral("Pump fault"));
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts[0][0].toString(), QStringLiteral("No CAN errors"));
    }

    // Every frame on the bus is echoed: the echo must not wait for the GUI thread.
    void frameEchoesReachTheMonitorOnTheReportingThread() {
        // Records each echoed frame's id, whether it was sent, and the thread that called
        // ShowFrame.
        struct Recorder final : FrameMonitor {
            void ShowFrame(const CanFrame& frame, FrameDirection direction) override {
                ids.push_back(frame.Id);
                sent.push_back(direction == FrameDirection::Sent);
                threads.push_back(std::this_thread::get_id());
            }
            std::vector<std::uint32_t> ids;
            std::vector<bool> sent;
            std::vector<std::thread::id> threads;
        } recorder;
        GuiUserPort port;
        port.EchoFrame(CanFrame{1, 0x80, 0, {}, 0}, FrameDirection::Sent);  // no monitor yet: dropped
        port.SetFrameMonitor(&recorder);
        std::thread::id workerId;
        std::thread worker([&] {
            workerId = std::this_thread::get_id();
            port.EchoFrame(CanFrame{2, 0x80, 0, {}, 0}, FrameDirection::Received);
            port.EchoFrame(CanFrame{3, 0x80, 0, {}, 0}, FrameDirection::Sent);
        });
        worker.join();
        QCOMPARE(recorder.ids, (std::vector<std::uint32_t>{2, 3}));
        QCOMPARE(recorder.sent, (std::vector<bool>{false, true}));
        // Both echoes were handled on the worker's own thread, before join, with no event loop
        // running.
        QCOMPARE(recorder.threads, (std::vector<std::thread::id>{workerId, workerId}));
    }

    void anErrorFromAWorkerOpensAnErrorBoxOnTheGuiThread() {
        GuiUserPort port;
        testing::MessageBoxCloser boxes;
        std::thread worker([&] { port.ShowError("Timeout on reading registers"); });
        worker.join();
        // The error box appears only once QTRY runs the event loop on this thread.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Texts(), QStringList{QStringLiteral("Timeout on reading registers")}, 5000);
        QCOMPARE(boxes.Icons().constFirst(), QMessageBox::Critical);
    }

    void runOnGuiThreadRunsTheCallThereAndWaitsForIt() {
        GuiUserPort port;
        std::atomic<bool> ranOnGuiThread{false};
        std::atomic<bool> workerReturned{false};
        int value = 0;  // written by the GUI thread, read by the worker after the wait
        int seenByWorker = -1;
        std::thread worker([&] {
            // The worker blocks here until the call has run on the GUI thread, which happens while
            // QTRY runs the event loop.
            port.RunOnGuiThread([&] {
                ranOnGuiThread = QThread::currentThread() == thread();
                value = 42;
            });
            // Reading 42 shows that RunOnGuiThread returned only after the call had finished.
            seenByWorker = value;
            workerReturned = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(workerReturned.load(), 5000);
        worker.join();
        QVERIFY(ranOnGuiThread.load());
        QCOMPARE(seenByWorker, 42);

        bool ranAtOnce = false;
        port.RunOnGuiThread([&] { ranAtOnce = true; });
        // From the GUI thread itself, the call runs directly before RunOnGuiThread returns.
        QVERIFY(ranAtOnce);
    }

    // The watch worker hands the GUI thread an update again and again; the window
    // closes while it waits for one.
    void aWorkerWaitingWhileTheWindowClosesIsReleasedWithoutTheCall() {
        GuiUserPort port;
        std::atomic<int> runs{0};
        std::atomic<bool> stop{false};
        std::thread worker([&] {
            while (!stop.load()) port.RunOnGuiThread([&] { ++runs; });
        });
        // At least three calls have gone through, so the worker is inside its loop of waits.
        QTRY_VERIFY_WITH_TIMEOUT(runs.load() >= 3, 5000);

        // Closing: from here this thread serves no events until the worker has ended.
        port.BeginShutdown();
        // stop is set after BeginShutdown, so any call the worker starts before it sees stop is
        // also released, and join cannot hang on this thread, which serves no events.
        stop = true;
        worker.join();
        const int runsAtClose = runs.load();
        QCoreApplication::processEvents();
        // Processing events after the close runs no call that was left queued.
        QCOMPARE(runs.load(), runsAtClose);

        // A call started after the shutdown returns without running, even once events are
        // processed again.
        std::thread late([&] { port.RunOnGuiThread([&] { ++runs; }); });
        late.join();
        QCoreApplication::processEvents();
        QCOMPARE(runs.load(), runsAtClose);
    }
};

}  // namespace tessaline

QTEST_MAIN(tessaline::GuiUserPortTest)
#include "test_gui_user_port.moc"
