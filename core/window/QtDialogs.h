#pragma once
#include "core/Dialogs.h"

// The dialogs the member sees: the message window for messages (a message box while it does not
// exist yet), QMessageBox for questions, QInputDialog for input, QFileDialog for files and
// QProgressDialog for progress. Texts are always plain text.
// Once shutdown has begun, messages go to the shutdown report sink (the log) instead of a window.
class QtDialogs final : public Dialogs {
public:
    void showMsg(const QString& text) override;
    DlgButton messageBox(DlgIcon icon, const QString& caption, const QString& text,
                         const QList<DlgButton>& buttons) override;
    std::optional<QString> inputQuery(const QString& caption, const QString& prompt,
                                      const QString& initial) override;
    std::optional<QString> openFileName(const FileDialogRequest& request) override;
    std::optional<QString> saveFileName(const FileDialogRequest& request) override;
    std::unique_ptr<ProgressWindow> progress(const QString& caption, int total) override;
};
