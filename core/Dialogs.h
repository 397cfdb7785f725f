#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

enum class DlgButton { None, Ok, Cancel, Yes, No };
enum class DlgIcon { None, Information, Warning, Error, Question };

// What a file dialog offers the member.
struct FileDialogRequest {
    QString name;          // the dialog's designed name ("SaveDialog2"), by which tests know it
    QString title;         // empty: the platform's own
    QString folder;        // where it opens; empty: where the last one was left
    QString defaultSuffix; // added to a typed name without one ("csv")
    QStringList filters;   // as Qt writes them: "CSV file (*.csv)"
};

// The progress window of a command over many files: a count of the files done, and a Cancel
// button. The command asks cancelled() before each file, so Cancel stops it after the file in hand.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // `done` of the total are done. Lets the window show it and take the member's Cancel.
    virtual void setDone(int done) = 0;
    // The member pressed Cancel.
    [[nodiscard]] virtual bool cancelled() const = 0;
};

// Every question and message the client puts to the member goes through this seam: the production
// implementation shows windows, the test one answers from a script and records each call.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The message window: modal, returns when the member closed it.
    virtual void showMsg(const QString& text) = 0;

    // A message box or confirmation dialog with a fixed button set; the text is shown as plain text.
    // Returns the button pressed, or DlgButton::None when the box was closed otherwise.
    virtual DlgButton messageBox(DlgIcon icon, const QString& caption, const QString& text,
                                 const QList<DlgButton>& buttons) = 0;

    // A single-line input query; std::nullopt on Cancel.
    virtual std::optional<QString> inputQuery(const QString& caption, const QString& prompt,
                                              const QString& initial) = 0;

    // The path of an existing file to read; std::nullopt on Cancel.
    virtual std::optional<QString> openFileName(const FileDialogRequest& request);
    // The path to write to; a file that exists is only returned once the member agreed to replace
    // it. std::nullopt on Cancel. An implementation that shows no windows answers both as Cancel.
    virtual std::optional<QString> saveFileName(const FileDialogRequest& request);

    // A progress window captioned `caption` over `total` files, shown once the work has gone on a
    // moment (a short one shows nothing) and closed when the result is destroyed. An implementation
    // that shows no windows gives one that is never cancelled.
    [[nodiscard]] virtual std::unique_ptr<ProgressWindow> progress(const QString& caption, int total);
};

// The installed implementation. Production installs one at start; tests install their fakes.
[[nodiscard]] Dialogs& dialogs();
void installDialogs(Dialogs* implementation);

// Shorthand for dialogs().showMsg(text).
void showMsg(const QString& text);

// The application title, used as caption of the message window and of message boxes.
[[nodiscard]] QString appTitle();
void setAppTitle(const QString& title);
// The caption's copyright part: "™  - " and the legal copyright, a leading "(c)" made "©".
[[nodiscard]] QString buildCopyrightText(const QString& legalCopyright);
