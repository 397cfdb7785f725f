/*
 * Keeps the captures file in step with the capture window through the CaptureFile functions,
 * remembering the list and bytes it last wrote so an append can reuse them. load comes first: it
 * seeds written_ and writtenBytes_, or clears writable_ so that every later save returns at once.
 */
#include "tools/CaptureStore.h"

#include "core/Dialogs.h"
#include "core/Translations.h"
#include "tools/CaptureFile.h"

QStringList CaptureStore::load()
{
    QString error;
    const std::optional<QStringList> captures = loadCaptures(path_, &error);
    if (captures) {
        // What the next write starts from: the file as this store writes it.
        written_ = *captures;
        writtenBytes_ = encodeCaptures(written_);
        return *captures;
    }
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
    const QByteArray bytes = bytesFor(captures);
    const bool saved = saveCaptureBytes(bytes, path_, &error);
    // After a failed write the file's contents are unknown, so both are cleared and the next save
    // encodes the whole list again.
    written_ = saved ? captures : QStringList();
    writtenBytes_ = saved ? bytes : QByteArray();
    if (saved) {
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

QByteArray CaptureStore::bytesFor(const QStringList& captures) const
{
    const qsizetype known = written_.size();
    // Example: written_ holds a and b and captures holds a, b, c, so c's line is appended to the
    // bytes already written; a removal, an edit or an empty past list encodes everything.
    if (known == 0 || captures.size() != known + 1 || !std::equal(written_.cbegin(), written_.cend(), captures.cbegin()))
        return encodeCaptures(captures);
    return writtenBytes_ + encodeCaptures({captures.last()});
}
