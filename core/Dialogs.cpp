/*
 * Keeps the installed Dialogs as a plain, unowned pointer. While none is installed, it falls back
 * to a silent implementation that only writes warnings. The base class answers file dialogs as
 * Cancel and gives a progress window that is never cancelled. The application title lives in a
 * function-local static that setAppTitle overwrites.
 */
#include "core/Dialogs.h"

#include <QCoreApplication>

namespace {
Dialogs* installedDialogs = nullptr;
QString& title()
{
    static QString value = QStringLiteral("DuvArezi Client");
    return value;
}

// Answers nothing and shows nothing: used only when no implementation was installed, which
// happens in tools that never show a window.
class SilentDialogs final : public Dialogs {
public:
    void showMsg(const QString& text) override { qWarning("%s", qUtf8Printable(text)); }
    // Returns None, which callers read as a box closed without a button; inputQuery's nullopt
    // reads as Cancel.
    DlgButton messageBox(DlgIcon, const QString& caption, const QString& text, const QList<DlgButton>&) override
    {
        qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(text));
        return DlgButton::None;
    }
    std::optional<QString> inputQuery(const QString&, const QString&, const QString&) override { return std::nullopt; }
};
class NoProgressWindow final : public ProgressWindow {
public:
    void setDone(int) override {}
    bool cancelled() const override { return false; }
};
} // namespace

Dialogs& dialogs()
{
    static SilentDialogs fallback;
    // Installing nullptr brings the silent fallback back.
    return installedDialogs ? *installedDialogs : fallback;
}

std::optional<QString> Dialogs::openFileName(const FileDialogRequest&)
{
    return std::nullopt;
}

std::optional<QString> Dialogs::saveFileName(const FileDialogRequest&)
{
    return std::nullopt;
}

std::unique_ptr<ProgressWindow> Dialogs::progress(const QString&, int)
{
    return std::make_unique<NoProgressWindow>();
}

void installDialogs(Dialogs* implementation)
{
    installedDialogs = implementation;
}

void showMsg(const QString& text)
{
    dialogs().showMsg(text);
}

QString appTitle()
{
    return title();
}

void setAppTitle(const QString& value)
{
    title() = value;
}

QString buildCopyrightText(const QString& legalCopyright)
{
    QString text = legalCopyright;
    // Only an exact lowercase leading "(c)" is replaced: "(c) Someone" gives "™  - © Someone",
    // while "(C) Someone" stays as written.
    if (text.startsWith(QLatin1String("(c)")))
        text.replace(0, 3, QStringLiteral("\u00A9"));
    return QStringLiteral("\u2122  - ") + text;
}
