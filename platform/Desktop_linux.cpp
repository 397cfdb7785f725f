#include "platform/Desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int portalTimeoutMs = 5000;
constexpr int queryTimeoutMs = 5000;

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The desktop portal's "open with" chooser. The portal takes the file as an open descriptor (it
// refuses file:// URIs) and shows the chooser when asked to; it answers at once with a request
// handle, the member's choice follows later.
bool openPortalChooser(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !QDBusUnixFileDescriptor::isSupported())
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const QDBusUnixFileDescriptor descriptor(fd); // holds a duplicate
    ::close(fd);
    if (!descriptor.isValid())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
    const QVariantMap options{{QStringLiteral("ask"), true}};
    call << QString() << QVariant::fromValue(descriptor) << options;
    const QDBusMessage reply = bus.call(call, QDBus::Block, portalTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// The desktop's default program for a MIME type, as its own opener finds it ("org.gnome.TextEditor.desktop");
// empty when none is set. nullopt when the desktop cannot be asked.
std::optional<QString> defaultProgramFor(const QString& query, const QString& mimeType)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!process.waitForStarted(queryTimeoutMs) || !process.waitForFinished(queryTimeoutMs)) {
        process.kill();
        process.waitForFinished(queryTimeoutMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class SystemDesktop final : public Desktop {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
    bool openFile(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
    bool hasProgramFor(const QString& path) override
    {
        const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (query.isEmpty())
            return true;
        const QStringList types = mimeTypesOf(path);
        if (types.isEmpty())
            return true;
        // A type without a program of its own opens in the program of a type it is a kind of, as a
        // C source file opens in the text editor.
        for (const QString& type : types) {
            const std::optional<QString> program = defaultProgramFor(query, type);
            if (!program || !program->isEmpty())
                return true;
        }
        return false;
    }
    bool openWithChooser(const QString& path) override { return openPortalChooser(path); }
    bool openTerminal(const QString& folder) override
    {
        const QStringList command = terminalCommand();
        if (command.isEmpty())
            return false;
        // The working folder stands in for a "cd" on the command line: no quoting to get wrong.
        return QProcess::startDetached(command.first(), command.mid(1), folder);
    }
};

Desktop* installedDesktop = nullptr;

} // namespace

QStringList mimeTypesOf(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (!type.isValid())
        return {}; // no MIME database to ask
    QStringList types{type.name()};
    for (const QString& ancestor : type.allAncestors())
        if (!types.contains(ancestor))
            types.append(ancestor);
    return types;
}

QStringList terminalCommand()
{
    const QString configured = qEnvironmentVariable("TERMINAL").trimmed();
    if (!configured.isEmpty()) {
        if (isExecutableFile(configured))
            return {configured};
        QStringList words = QProcess::splitCommand(configured);
        if (!words.isEmpty()) {
            const QString program = words.first().contains(QLatin1Char('/'))
                ? (isExecutableFile(words.first()) ? words.first() : QString())
                : QStandardPaths::findExecutable(words.first());
            if (!program.isEmpty()) {
                words.first() = program;
                return words;
            }
        }
    }
    for (const char* name : {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty())
            return {program};
    }
    return {};
}

Desktop& desktop()
{
    static SystemDesktop system;
    return installedDesktop ? *installedDesktop : system;
}

Desktop* installDesktop(Desktop* implementation)
{
    return std::exchange(installedDesktop, implementation);
}

} // namespace platform
