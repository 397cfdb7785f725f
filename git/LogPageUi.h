#pragma once

class QFrame;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class QWidget;

// The Log page's designed components: the log the Git scripts and the commands write to, and its
// buttons. The main window inherits them.
struct LogPageUi {
    QWidget* tsLog = nullptr;
    QFrame* Panel3 = nullptr;
    QToolButton* clrLogBtn = nullptr;
    QToolButton* chkId = nullptr;
    QToolButton* revertVersion = nullptr;
    QToolButton* saveLogBtn = nullptr;
    QPlainTextEdit* MemoLog = nullptr;

    // The page, added to `pages`. The check and revert buttons show only while a selection in the
    // log calls for them.
    void buildLogPage(QTabWidget* pages);
};
