/*
 * Hands folders and files to the platform desktop and turns each refusal into a message.
 * openInDefaultApp runs the check before the start, so a missing file or an unknown type is told
 * before any open is tried.
 */
#include "git/ShellOpeners.h"

#include "core/Dialogs.h"
#include "core/Translations.h"
#include "platform/Desktop.h"

#include <QFileInfo>

namespace {
// The error numbers the message names: "file not found" and a general failure.
constexpr int noTerminalFound = 2;
constexpr int terminalNotStarted = 1;
} // namespace

void openCmdWindow(const QString& folder)
{
    if (platform::desktop().openTerminal(folder))
        return;
    // An empty terminal command gives 2; a command that exists but did not start gives 1.
    const int error = platform::terminalCommand().isEmpty() ? noTerminalFound : terminalNotStarted;
    showMsg(trFmt(QStringLiteral("msg002"), {QString::number(error)}));
}

bool openWithDialog(const QString& file)
{
    if (platform::desktop().openWithChooser(file))
        return true;
    showMsg(::tr(QStringLiteral("msg012")));
    return false;
}

bool checkDefaultApp(const QString& file)
{
    // Existence is tested first, so a missing file gets "msg014" rather than "msg013".
    if (!QFileInfo::exists(file)) {
        showMsg(trFmt(QStringLiteral("msg014"), {file}));
        return false;
    }
    if (!platform::desktop().hasProgramFor(file)) {
        showMsg(trFmt(QStringLiteral("msg013"), {file}));
        return false;
    }
    return true;
}

bool startDefaultApp(const QString& file)
{
    if (platform::desktop().openFile(file))
        return true;
    showMsg(trFmt(QStringLiteral("msg013"), {file}));
    return false;
}

bool openInDefaultApp(const QString& file)
{
    return checkDefaultApp(file) && startDefaultApp(file);
}
