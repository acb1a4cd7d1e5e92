// Finding Pimbrel's controls by name and clicking a line of its memo, for the
// tests that drive its window.
#pragma once

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "PimbrelWindow.h"

namespace pimbrel::testing {

template <typename W>
W* Find(PimbrelWindow& window, const char* name) {
    auto* widget = window.findChild<W*>(name);
    if (widget == nullptr) qFatal("no control %s", name);
    return widget;
}

inline void ClickLine(PimbrelWindow& window, int line) {
    auto* memo = Find<QPlainTextEdit>(window, "Memo1");
    memo->verticalScrollBar()->setValue(line);  // scrolled into view first; a plain text edit scrolls by lines
    const QTextCursor cursor(memo->document()->findBlockByNumber(line));
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, memo->cursorRect(cursor).center());
}

}  // namespace pimbrel::testing
