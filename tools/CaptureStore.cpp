#include "tools/CaptureStore.h"

#include "core/Dialogs.h"
#include "core/Translations.h"
#include "tools/CaptureFile.h"

QStringList CaptureStore::load()
{
    QString error;
    const std::optional<QStringList> captures = loadCaptures(path_, &error);
    if (captures)
        return *captures;
    writable_ = false;
    dialogs().messageBox(DlgIcon::Warning, appTitle(),
                         trFmt(QStringLiteral("msg650"), {path_, error}), {DlgButton::Ok});
    return {};
}

void CaptureStore::save(const QStringList& captures)
{
    if (!writable_)
        return;
    QString error;
    if (saveCaptures(captures, path_, &error)) {
        // The file is whole again: a later failure is news to the member.
        failureTold_ = false;
        return;
    }
    if (failureTold_)
        return;
    failureTold_ = true;
    dialogs().messageBox(DlgIcon::Warning, appTitle(),
                         trFmt(QStringLiteral("msg651"), {path_, error}), {DlgButton::Ok});
}
