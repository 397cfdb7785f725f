#pragma once
#include "git/window/LogAppend.h"

#include <QString>
#include <QWidget>

class EventHooks;
class GitContext;
class QFrame;
class QMouseEvent;
class QPlainTextEdit;
class QToolButton;

// The Log page: the log the Git scripts and the commands write to, and its buttons. Its handlers
// are one line over the Git area's logic (LogPageCommands, RevertCommands), which reaches the page
// through the Git context.
class LogPage final : public QWidget {
public:
    LogPage(GitContext& context, EventHooks& events, QWidget* parent = nullptr);

    QFrame* Panel3 = nullptr;
    QToolButton* clrLogBtn = nullptr;
    QToolButton* chkId = nullptr;
    QToolButton* revertVersion = nullptr;
    QToolButton* saveLogBtn = nullptr;
    QPlainTextEdit* MemoLog = nullptr;

    // One entry (a line, or many lines at once) after the last; a large one is freed as it goes in.
    // `pieceSize`: see appendLogEntry.
    void append(QString entry, qsizetype pieceSize = logPieceChars);
    // The whole text, lines joined by "\n"; replacing it.
    [[nodiscard]] QString text() const;
    void setText(const QString& text);
    // The text selected, line breaks as "\n"; clearing the selection.
    [[nodiscard]] QString selection() const;
    void clearSelection();
    // The check and revert buttons show only while a selection in the log calls for them.
    void showRevertVersion(bool shown);
    void showCheckSignature(bool shown);

    void MemoLogMouseUp();
    void chkIdClick();
    void revertVersionClick();
    void saveLogBtnClick();
    void clrLogBtnClick();
    void clrLogBtnMouseUp(QMouseEvent* event);

private:
    void wire(EventHooks& events);

    GitContext& context_;
};
