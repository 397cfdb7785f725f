#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class DlgButton { None, Ok, Cancel, Yes, No };
enum class DlgIcon { None, Information, Warning, Error, Question };

// A save-file dialog: where it starts, what it offers, and the extension a name typed without one gets.
struct SaveFileQuestion {
    QString name;          // the dialog's component name
    QString folder;        // the folder it starts in
    QStringList filters;   // "Text file (*.txt)", ...; the first is chosen
    QString defaultSuffix; // "txt"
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

    // A save-file dialog that asks before replacing an existing file; the chosen path, or
    // std::nullopt on Cancel. Implementations without file dialogs answer Cancel.
    virtual std::optional<QString> saveFileName(const SaveFileQuestion& question);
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
