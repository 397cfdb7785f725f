// Desktop shortcuts as Linux desktops keep them: desktop entries (the freedesktop.org format) and
// symbolic links in the desktop folder.
#include "platform/DesktopShortcuts.h"

#include "platform/Desktop.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {

std::optional<QStringList>& foldersOverride()
{
    static std::optional<QStringList> folders;
    return folders;
}

// A desktop entry bigger than this is no shortcut anyone wrote.
constexpr qint64 maxEntrySize = 256 * 1024;

// Separates the program path from each fixed argument in a shortcut's key, so the words cannot run
// into one another.
const QChar keySeparator(0x1F);

// The match ignores case, so "Editor.DESKTOP" is taken for a desktop entry as well.
bool isDesktopEntryName(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive);
}

// A string value with its escapes (\s \n \t \r \\) undone; other backslashes stay.
QString unescapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': out.append(QLatin1Char(' ')); break;
        case 'n': out.append(QLatin1Char('\n')); break;
        case 't': out.append(QLatin1Char('\t')); break;
        case 'r': out.append(QLatin1Char('\r')); break;
        case '\\': out.append(QLatin1Char('\\')); break;
        // An unknown escape keeps both characters: "a\xb" stays "a\xb", while "a\sb" becomes "a
        // b".
        default:
            out.append(c);
            out.append(next);
        }
    }
    return out;
}

// The keys of the "Desktop Entry" group, values unescaped; keys keep their "[locale]" suffix.
QHash<QString, QString> readDesktopEntry(const QString& path)
{
    QHash<QString, QString> values;
    QFile file(path);
    // A missing file reports size 0, so it passes the size test and then fails to open; either way
    // the result is an empty hash.
    if (file.size() > maxEntrySize || !file.open(QIODevice::ReadOnly))
        return values;
    bool inEntry = false;
    // Lines are split on '\n' only; a trailing '\r' from CRLF files is removed by the trim below.
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header ends the entry section, so keys of later groups such as
            // actions are ignored.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines without '=' and lines that start with '=' (an empty key) are skipped.
        if (!inEntry || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The first occurrence of a key wins; later duplicates in the group are ignored.
        if (!values.contains(key))
            values.insert(key, unescapeValue(line.mid(equals + 1).trimmed()));
    }
    return values;
}

// The entry's name in the member's language: Name[lang_COUNTRY], Name[lang], then Name.
QString localizedName(const QHash<QString, QString>& values)
{
    // With the locale "de_AT", the lookup tries Name[de_AT], then Name[de], and finally plain
    // Name.
    const QString locale = QLocale().name();
    for (const QString& key : {QStringLiteral("Name[%1]").arg(locale),
                               QStringLiteral("Name[%1]").arg(locale.section(QLatin1Char('_'), 0, 0))}) {
        const QString name = values.value(key);
        if (!name.isEmpty())
            return name;
    }
    return values.value(QStringLiteral("Name"));
}

// The program a command word names: an absolute path to an executable file, or a name found on PATH.
QString findProgram(const QString& word)
{
    if (word.isEmpty())
        return {};
    if (QDir::isAbsolutePath(word)) {
        const QFileInfo info(word);
        return info.isFile() && info.isExecutable() ? word : QString();
    }
    // A relative path such as "bin/app" is rejected rather than resolved against an unknown
    // working folder.
    if (word.contains(QLatin1Char('/')))
        return {};
    return QStandardPaths::findExecutable(word);
}

bool isFieldCode(const QString& word)
{
    // Bare field codes are left out of a shortcut's key, and an empty expansion of one is dropped
    // from the command.
    static const QStringList codes{QStringLiteral("%f"), QStringLiteral("%F"), QStringLiteral("%u"),
                                   QStringLiteral("%U"), QStringLiteral("%i"), QStringLiteral("%c"),
                                   QStringLiteral("%k"), QStringLiteral("%d"), QStringLiteral("%D"),
                                   QStringLiteral("%n"), QStringLiteral("%N"), QStringLiteral("%v"),
                                   QStringLiteral("%m")};
    return codes.contains(word);
}

bool isFileCode(const QString& word)
{
    // These codes stand for the files or URLs being opened; as whole words they expand into every
    // launch argument.
    return word == QLatin1String("%f") || word == QLatin1String("%F") || word == QLatin1String("%u")
        || word == QLatin1String("%U");
}

// Desktops trust the entries of installed programs; one on the desktop only once it is executable.
bool isTrustedEntry(const QFileInfo& entry)
{
    if (entry.isExecutable())
        return true;
    // Canonical paths on both sides let an entry reached through a link still match its
    // applications folder; any entry below that folder counts, subfolders included.
    const QString path = entry.canonicalFilePath();
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty() && path.startsWith(withTrailingSlash(canonical)))
            return true;
    }
    return false;
}

// A link to a file: the file must exist; a document counts only when documents are listed.
std::optional<DesktopShortcut> linkedFile(const QString& file, const QString& target, bool onlyPrograms)
{
    const QFileInfo info(target);
    // A link whose target is gone, or points at a folder, yields no shortcut.
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    const bool program = info.isExecutable();
    if (onlyPrograms && !program)
        return std::nullopt;
    DesktopShortcut shortcut;
    shortcut.file = file;
    shortcut.target = info.absoluteFilePath();
    // The key is the canonical path, so two links to the same file, by whatever route, share one
    // key.
    shortcut.key = info.canonicalFilePath();
    shortcut.document = !program;
    return shortcut;
}

std::optional<DesktopShortcut> desktopEntry(const QString& file, bool onlyPrograms)
{
    // Canonicalising first means a link named *.desktop is judged by the entry it points at; a
    // missing file gives an empty path.
    const QFileInfo entry(QFileInfo(file).canonicalFilePath());
    if (entry.filePath().isEmpty() || !entry.isFile() || !isTrustedEntry(entry))
        return std::nullopt;
    const QHash<QString, QString> values = readDesktopEntry(entry.filePath());
    // An entry marked Hidden counts as deleted.
    if (values.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return std::nullopt;
    const QString type = values.value(QStringLiteral("Type"));
    if (type == QLatin1String("Link")) {
        const QUrl url(values.value(QStringLiteral("URL")));
        // Only file URLs are followed; a web link yields no shortcut.
        if (!url.isLocalFile())
            return std::nullopt;
        return linkedFile(file, url.toLocalFile(), onlyPrograms);
    }
    if (type != QLatin1String("Application"))
        return std::nullopt;
    const QString tryExec = values.value(QStringLiteral("TryExec"));
    // A TryExec that names no program hides the entry, as desktops do.
    if (!tryExec.isEmpty() && findProgram(tryExec).isEmpty())
        return std::nullopt;
    const std::optional<QStringList> words = splitExecLine(values.value(QStringLiteral("Exec")));
    // An unclosed quote or an empty Exec line rejects the entry.
    if (!words || words->isEmpty())
        return std::nullopt;
    const QString program = findProgram(words->first());
    if (program.isEmpty())
        return std::nullopt;

    DesktopShortcut shortcut;
    shortcut.file = file;
    shortcut.target = program;
    // The key is the program's canonical path plus every fixed argument: "/usr/bin/app
    // --new-window %u" gives the path, the separator and "--new-window", with %u left out.
    shortcut.key = QFileInfo(program).canonicalFilePath();
    for (const QString& word : words->mid(1))
        if (!isFieldCode(word))
            shortcut.key += keySeparator + word;
    shortcut.name = localizedName(values);
    shortcut.iconName = values.value(QStringLiteral("Icon"));
    // The full word list, field codes included, is kept so that launchCommand can expand it later.
    shortcut.exec = *words;
    shortcut.workDir = values.value(QStringLiteral("Path"));
    shortcut.terminal = values.value(QStringLiteral("Terminal")) == QLatin1String("true");
    return shortcut;
}

// The option after which a terminal takes the command it runs, its words as they stand. GNOME's
// terminal has left "-e" for "--", Xfce's "-e" takes the command as one text; the rest (Debian's
// x-terminal-emulator among them) follow xterm.
QString commandOption(const QString& terminal)
{
    const QString name = QFileInfo(terminal).fileName();
    if (name == QLatin1String("gnome-terminal"))
        return QStringLiteral("--");
    if (name == QLatin1String("xfce4-terminal"))
        return QStringLiteral("-x");
    return QStringLiteral("-e");
}

LaunchCommand inTerminal(const LaunchCommand& command)
{
    const QStringList terminal = terminalCommand();
    // With no terminal found, the program comes back empty and launchShortcut reports failure.
    if (terminal.isEmpty())
        return LaunchCommand{QString(), {}, command.workDir};
    LaunchCommand wrapped;
    wrapped.program = terminal.first();
    // With terminal ["/usr/bin/xterm"], program "top" and arguments ["-d", "1"], the result is
    // xterm -e top -d 1.
    wrapped.arguments = terminal.mid(1) << commandOption(terminal.first()) << command.program;
    wrapped.arguments += command.arguments;
    wrapped.workDir = command.workDir;
    return wrapped;
}

// A word with its field codes filled in; %f and %u inside a longer word take the first argument.
QString expandInWord(const QString& word, const DesktopShortcut& shortcut, const QStringList& arguments,
                     bool& usedArguments)
{
    QString out;
    for (qsizetype i = 0; i < word.size(); ++i) {
        // A lone '%' at the end of a word is kept as it is.
        if (word.at(i) != QLatin1Char('%') || i + 1 == word.size()) {
            out.append(word.at(i));
            continue;
        }
        const QChar code = word.at(++i);
        switch (code.unicode()) {
        case '%': out.append(QLatin1Char('%')); break;
        case 'c': out.append(shortcut.name); break;
        case 'k': out.append(shortcut.file); break;
        // For "--file=%f" with arguments ["a.txt", "b.txt"], the word becomes "--file=a.txt";
        // usedArguments then keeps b.txt from being appended at the end.
        case 'f': case 'F': case 'u': case 'U':
            usedArguments = true;
            out.append(arguments.value(0));
            break;
        default: break; // deprecated and unknown codes are dropped
        }
    }
    return out;
}

} // namespace

QStringList desktopFolders()
{
    // An override that is set wins even when it is an empty list.
    if (foldersOverride())
        return *foldersOverride();
    return {withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))};
}

void setDesktopFoldersOverride(std::optional<QStringList> folders)
{
    foldersOverride() = std::move(folders);
}

QStringList shortcutFiles(const QString& folder)
{
    QStringList files;
    // System: links whose target is gone are listed too (and left out when resolved).
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Links of any name are taken, but other files only when they are named as desktop
        // entries.
        if (info.isSymLink() || isDesktopEntryName(info.fileName()))
            files.append(path);
    }
    return files;
}

std::optional<DesktopShortcut> resolveShortcut(const QString& file, bool onlyPrograms)
{
    const QFileInfo info(file);
    // The name is checked first, so a link named *.desktop is read as an entry, not as a linked
    // file.
    if (isDesktopEntryName(info.fileName()))
        return desktopEntry(file, onlyPrograms);
    if (info.isSymLink())
        return linkedFile(file, info.symLinkTarget(), onlyPrograms);
    return std::nullopt;
}

std::optional<QStringList> splitExecLine(const QString& exec)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()
                       && QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                word.append(exec.at(++i));
            } else {
                word.append(c);
            }
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord)
                words.append(std::exchange(word, QString()));
            inWord = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inWord = true;
        } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
            word.append(exec.at(++i));
            inWord = true;
        } else {
            word.append(c);
            inWord = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inWord)
        words.append(word);
    return words;
}

QStringList launchArguments(const QString& argsText)
{
    const QString text = argsText.trimmed();
    if (text.isEmpty())
        return {};
    // Text that names an existing path is passed as one argument, so a path containing spaces is
    // not split apart.
    if (QFileInfo::exists(text))
        return {text};
    return splitBatchArguments(text);
}

LaunchCommand launchCommand(const DesktopShortcut& shortcut, const QString& argsText, const QString& workDir)
{
    LaunchCommand command;
    command.program = shortcut.target;
    // An explicit working folder overrides the entry's Path key.
    command.workDir = workDir.isEmpty() ? shortcut.workDir : workDir;
    const QStringList arguments = launchArguments(argsText);
    // Linked files and URL links have no Exec words, so the arguments follow the program as given.
    if (shortcut.exec.isEmpty()) {
        command.arguments = arguments;
        return command;
    }
    bool usedArguments = false;
    for (const QString& word : shortcut.exec.mid(1)) {
        // Each bare file code expands into all arguments as separate words; two such codes would
        // pass the arguments twice.
        if (isFileCode(word)) {
            command.arguments += arguments;
            usedArguments = true;
        } else if (word == QLatin1String("%i")) {
            // %i becomes two words, "--icon" and the icon name, or nothing when the entry has no
            // icon.
            if (!shortcut.iconName.isEmpty())
                command.arguments << QStringLiteral("--icon") << shortcut.iconName;
        } else {
            const QString expanded = expandInWord(word, shortcut, arguments, usedArguments);
            // A word that was a field code alone and stands for nothing is no argument.
            if (!expanded.isEmpty() || !isFieldCode(word))
                command.arguments.append(expanded);
        }
    }
    // Arguments that no field code consumed are appended at the end, so they are never lost.
    if (!usedArguments)
        command.arguments += arguments;
    return shortcut.terminal ? inTerminal(command) : command;
}

bool launchShortcut(const DesktopShortcut& shortcut, const QString& argsText, const QString& workDir)
{
    // Documents go to the desktop's default opener; the arguments and working folder are not used.
    if (shortcut.document)
        return desktop().openFile(shortcut.target);
    const LaunchCommand command = launchCommand(shortcut, argsText, workDir);
    // An empty program is only possible after a terminal wrap that found no terminal.
    if (command.program.isEmpty())
        return false;
    return QProcess::startDetached(command.program, command.arguments, command.workDir);
}

} // namespace platform
