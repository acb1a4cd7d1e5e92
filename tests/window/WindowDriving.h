// Driving the workbench window as a user does: opening it, finding its menu entries
// and controls by name, double-clicking tree nodes, reading the event list, and the
// virtual bench it connects to.
#pragma once

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSession.h"
#include "app/buslink/DriverLibrary.h"
#include "app/settings/SettingsLocation.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ProgramVersion.h"

namespace tessaline::testing::window {

inline constexpr int kScanMs = 15000;

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline std::unique_ptr<MainWindow> OpenWindow(const std::filesystem::path& folder) {
    auto window = std::make_unique<MainWindow>(MainWindowSetup{folder, ProgramDirectory(), ProgramVersionText(), {}});
    window->show();
    return window;
}

inline QAction* Action(QWidget& window, const char* name) {
    for (QAction* action : window.findChildren<QAction*>(QString::fromLatin1(name))) {
        if (action->menu() == nullptr) return action;
    }
    return window.findChild<QMenu*>(QString::fromLatin1(name))->menuAction();
}

template <typename T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) qFatal("no %s", name);
    return child;
}

inline QTreeView* Tree(QWidget& window) { return Child<QTreeView>(window, "TreeViewMain"); }

// The first node in walk order whose text satisfies matches; invalid when none does.
template <typename Matches>
QModelIndex NodeWhere(QTreeView* tree, Matches matches, const QModelIndex& parent = {}) {
    const QAbstractItemModel* model = tree->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex node = model->index(row, 0, parent);
        if (matches(node.data().toString())) return node;
        if (const QModelIndex below = NodeWhere(tree, matches, node); below.isValid()) return below;
    }
    return {};
}

inline QModelIndex NodeNamed(QTreeView* tree, const QString& label) {
    return NodeWhere(tree, [&](const QString& text) { return text == label; });
}

inline int NodeCount(QTreeView* tree, const QModelIndex& parent = {}) {
    int count = 0;
    for (int row = 0; row < tree->model()->rowCount(parent); ++row)
        count += 1 + NodeCount(tree, tree->model()->index(row, 0, parent));
    return count;
}

inline int RootCount(QTreeView* tree) { return tree->model()->rowCount(); }
inline QString RootText(QTreeView* tree, int row) { return tree->model()->index(row, 0).data().toString(); }

inline void DoubleClick(QTreeView* tree, const QModelIndex& node) {
    for (QModelIndex parent = node.parent(); parent.isValid(); parent = parent.parent()) tree->expand(parent);
    tree->scrollTo(node);
    const QPoint at = tree->visualRect(node).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

// A 20 ms timer on the GUI thread that measures the longest gap between its turns:
// a window that blocks its event loop shows up as a long gap. each runs on every turn.
class LoopGapProbe {
public:
    explicit LoopGapProbe(std::function<void()> each = {}) {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this, each = std::move(each)] {
            longestGap_ = std::max(longestGap_, clock_.elapsed() - last_);
            last_ = clock_.elapsed();
            if (each) each();
        });
        timer_.start(20);
    }
    void Stop() { timer_.stop(); }
    qint64 Elapsed() const { return clock_.elapsed(); }
    qint64 LongestGap() const { return longestGap_; }

private:
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 last_ = 0;
    qint64 longestGap_ = 0;
};

struct EventRow {
    QString source;
    QString message;
    QIcon status;
};

inline std::vector<EventRow> EventRows(QWidget& window) {
    auto* list = Child<QTreeWidget>(window, "ListView");
    std::vector<EventRow> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        rows.push_back({row->text(2), row->text(3), row->icon(0)});
    }
    return rows;
}

inline bool HasEvent(QWidget& window, const QString& message) {
    for (const EventRow& row : EventRows(window)) {
        if (row.message == message) return true;
    }
    return false;
}

// A bench from benches/, CORVANE.INI pointing at it in the session's folder, which
// is the window's settings folder; connection type 2 and the given further settings.
inline std::unique_ptr<BenchSession> StartBench(const char* file, const std::string& ini = {}) {
    auto session = std::make_unique<BenchSession>();
    const auto error = session->Start(std::string(BENCH_DIR) + "/" + file);
    if (error) qFatal("%s", error->c_str());
    WriteFile(std::filesystem::current_path() / kSettingsFileName, "[Options]\nConnection=2\n" + ini);
    return session;
}

// Connect, once the adapter of a disconnect has closed, unless connected already;
// and the one device of one-device.json loaded.
inline void ConnectAndLoadOne(MainWindow& window) {
    QTRY_VERIFY(window.Bench().Connected() || Action(window, "Connect")->isEnabled());
    Action(window, "Connect")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(window.Bench().Connected() &&
                                 window.Bench().CurrentPhase() == Workbench::Phase::Hidden &&
                                 !window.Bench().Items().empty() && RootCount(Tree(window)) == 1,
                             kScanMs);
}

}  // namespace tessaline::testing::window

#define CONNECT_AND_LOAD_ONE(shown)                                \
    do {                                                           \
        ::tessaline::testing::window::ConnectAndLoadOne(shown);    \
        if (QTest::currentTestFailed()) return;                    \
    } while (false)
