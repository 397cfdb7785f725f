/*
 * Handles the member's own note and the other members' notes for the selected file, talking to the
 * coordination service through FileContext. NotesState, held by the context, records the selection
 * and the file a note belongs to. current() rebuilds that state from the list, and the loading,
 * saving and selection handlers compare against it to decide whether to clear, reload or save.
 * Every request starts from aboutFileOf and goes out through send, and saveFor is the one path
 * that writes a note.
 */
#include "workfolder/FileNotes.h"

#include "core/Dialogs.h"
#include "core/JsonBody.h"
#include "core/TextTrim.h"
#include "core/Translations.h"
#include "git/RepoModel.h"
#include "workfolder/FileContext.h"
#include "workfolder/ReplyFields.h"

#include <QScopeGuard>

QString FileNotes::encodeNote(const QString& text)
{
    QString note = text;
    // CR LF is turned into LF before lone CRs are; in the other order "a\r\nb" would become
    // "a\n\nb", with an empty line.
    note.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    note.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return note;
}

QString FileNotes::decodeNote(const QString& text)
{
    QString note = text;
    note.replace(QLatin1String("<BR>"), QLatin1String("\n"));
    return note;
}

bool FileNotes::insideDataFolder(const QString& file, const QString& dataFolder)
{
    return asciiLower(file).contains(asciiLower(dataFolder));
}

JsonBody FileNotes::aboutFileOf(const QString& repoName) const
{
    return JsonBody()
        .str(QStringLiteral("orgname"), context_.session().orgName)
        .str(QStringLiteral("reposname"), repoName)
        .str(QStringLiteral("username"), context_.identity());
}

QString FileNotes::send(const QString& endpoint, const JsonBody& body) const
{
    // The URL, the JSON body and the session's token go to the context's post, and the reply text
    // comes back as it is, empty or not.
    return context_.post(context_.apiUrl(endpoint), body, context_.session().pbToken);
}

NotesState FileNotes::current() const
{
    NotesState now;
    const QString folder = context_.listFolder();
    for (const QString& name : context_.selectedFileNames())
        now.selection.append(folder + name);
    const QString item = context_.selectedItem();
    if (!item.isEmpty())
        now.file = folder + item;
    return now;
}

void FileNotes::loadUserNotes()
{
    // The panes are emptied and the state is taken again before any check, so every return below
    // leaves both panes blank and the state matching the list.
    context_.showNotes(QString(), QString());
    context_.notesState() = current();
    const QStringList names = context_.selectedFileNames();
    if (names.size() != 1)
        return;
    const QString file = context_.listFolder() + names.first();
    const RepoLocation repo = context_.findRepoOfPath(file);
    // A file in no repository has no notes; the hook looked up before says nothing about it.
    if (!repo.found() || !context_.checkPrePushHook(false))
        return;
    if (!insideDataFolder(file, context_.settings().workFolderRoot))
        return;
    JsonBody body = aboutFileOf(repo.name);
    body.str(QStringLiteral("filepath"), repo.below);
    const ReplyFields fields(send(QStringLiteral("loadUserNotes"), body));
    // ME fills the editable pane and OTHER the read-only one, each with "<BR>" turned back into
    // line breaks.
    context_.showNotes(decodeNote(fields.value(QStringLiteral("ME"))), decodeNote(fields.value(QStringLiteral("OTHER"))));
}

void FileNotes::savefileNotes()
{
    const NotesState& state = context_.notesState();
    // A changed note whose file is no longer the selection is saved for that file, not for
    // whatever is selected now.
    if (context_.ownNoteChanged() && !state.file.isEmpty() && current().selection != state.selection) {
        (void)saveFor(state.file);
        return;
    }
    if (context_.selectedFileNames().isEmpty()) {
        context_.showRefusal(QStringLiteral("Please select a file in a repository first"));
        return;
    }
    (void)saveFor(context_.listFolder() + context_.selectedItem());
}

bool FileNotes::saveFor(const QString& file)
{
    const RepoLocation repo = context_.findRepoOfPath(file);
    // The hook is checked only for repository files; when it fails, this returns before the note
    // is even trimmed.
    if (repo.found() && !context_.checkPrePushHook(true))
        return false;
    // The trimmed text is written back into the pane without changing whether it counts as
    // modified.
    const QString note = trimCtl(context_.ownNote());
    context_.setOwnNoteText(note);
    if (!repo.found() || !insideDataFolder(file, context_.settings().workFolderRoot)) {
        showMsg(::tr(QStringLiteral("msg095")));
        return false;
    }
    if (note.isEmpty()) {
        context_.showRefusal(QStringLiteral(
            "Cannot save blank note. To delete a note, write --delete-- into the notes editor and save it."));
        return false;
    }
    const Session& session = context_.session();
    JsonBody body = aboutFileOf(repo.name);
    body.str(QStringLiteral("filepath"), repo.below)
        .str(QStringLiteral("sessionid"), session.sessionId)
        .str(QStringLiteral("latitude"), session.latitude)
        .str(QStringLiteral("longitude"), session.longitude)
        .str(QStringLiteral("notes"), encodeNote(note));
    const QString reply = send(QStringLiteral("saveUserNotes"), body);
    // Every reply, error or not, is logged after translation before it is judged.
    context_.log(translateServerMsg(reply));
    // A note the service did not take is still the member's unsaved work.
    if (reply.isEmpty()) {
        showMsg(trFmt(QStringLiteral("msg663"), {file}));
        return false;
    }
    // Matching "rror:" catches both "Error:" and "error:" in the reply.
    if (reply.contains(QLatin1String("rror:"))) {
        showMsg(trFmt(QStringLiteral("msg662"), {file, translateServerMsg(reply).trimmed()}));
        return false;
    }
    // Only a note the service took clears the modified flag, so selectionChanged and listClicked
    // stop guarding it.
    context_.markOwnNoteSaved();
    return true;
}

void FileNotes::selectionChanged()
{
    NotesState& state = context_.notesState();
    // A change while the question is open (the watcher moved the list) is taken up once it is answered.
    if (state.asking)
        return;
    const QStringList selection = current().selection;
    // The same selection, or the one the list had when an unsaved note was kept, counts as no
    // move.
    if (selection == state.selection || (!state.keptOver.isEmpty() && selection == state.keptOver))
        return;
    // Only a changed, non-blank note with a known file leads to the question; a note the member
    // emptied is dropped without asking.
    if (context_.ownNoteChanged() && !state.file.isEmpty() && !trimCtl(context_.ownNote()).isEmpty()) {
        state.asking = true;
        // The guard clears asking on every way out of this block, including the early return after
        // a failed save.
        const auto answered = qScopeGuard([&state] { state.asking = false; });
        const DlgButton answer = dialogs().messageBox(DlgIcon::Question, appTitle(),
                                                      trFmt(QStringLiteral("msg661"), {state.file}),
                                                      {DlgButton::Yes, DlgButton::No});
        // The member wanted the note kept: emptying the pane now would lose it. It stays, still for
        // its file, until it is saved or let go at a later move.
        if (answer == DlgButton::Yes && !saveFor(state.file)) {
            // Remembering this selection keeps a rereading of the list from asking again, while
            // the pane and the state stay as they were.
            state.keptOver = current().selection;
            return;
        }
    }
    context_.showNotes(QString(), QString());
    // The question may have let the list change again: what counts is what it shows now.
    state = current();
    if (context_.autoLoadNotes())
        loadUserNotes();
}

void FileNotes::listClicked()
{
    if (!context_.autoLoadNotes() || context_.ownNoteChanged())
        return;
    loadUserNotes();
}

void FileNotes::autoLoadSwitched()
{
    if (context_.autoLoadNotes())
        loadUserNotes();
}

void FileNotes::followRename(const QString& oldPath, const QString& newPath)
{
    NotesState& state = context_.notesState();
    if (state.file == oldPath)
        state.file = newPath;
    for (QString& path : state.selection)
        if (path == oldPath)
            path = newPath;
}

void FileNotes::renameReposFile(const QString& oldPath, const QString& newPath)
{
    const RepoLocation from = context_.findRepoOfPath(oldPath);
    if (!from.found())
        return;
    const RepoLocation to = context_.findRepoOfPath(newPath);
    if (!context_.checkPrePushHook(true))
        return;
    // The body names the repository of the new path, and both paths are given relative to their
    // repositories.
    JsonBody body = aboutFileOf(to.name);
    body.str(QStringLiteral("old"), from.below).str(QStringLiteral("new"), to.below);
    context_.log(translateServerMsg(send(QStringLiteral("renameReposFile"), body)));
}
