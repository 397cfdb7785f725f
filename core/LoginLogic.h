#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

// The login's pieces that need no window.

// The login reply: key=value lines separated by CR, LF or CR LF. Keys match without regard to case,
// the first line with a key wins and its value is everything after the line's first "=".
class LoginReply {
public:
    explicit LoginReply(const QString& text);

    [[nodiscard]] bool has(const QString& key) const;
    [[nodiscard]] QString value(const QString& key) const; // untrimmed; empty when missing
    // The login went through only when "success" is exactly "TRUE".
    [[nodiscard]] bool succeeded() const { return value(QStringLiteral("success")) == QLatin1String("TRUE"); }

private:
    QStringList lines_;
};

// "Welcome! Good morning" (1 to 11 o'clock), "... afternoon" (12 to 16), "... evening" (17 to 0).
[[nodiscard]] QString getGreeting(const QTime& time);

// One Kanban group the member belongs to.
struct KanbanGroup {
    QString name;
    QString id;
    friend bool operator==(const KanbanGroup&, const KanbanGroup&) = default;
};

// The "getUserMemberships" reply: "name:id" pairs joined by ",", neither part trimmed. Parts
// without ":" or without a name are left out.
[[nodiscard]] QList<KanbanGroup> parseMemberships(const QString& reply);

// The lines of "earlierwork.txt" (one folder a line, CR LF ends); empty lines are left out.
[[nodiscard]] QStringList parseEarlierWork(const QString& text);

// Asks for the member's registered address with `caption` and `prompt` and has the service at
// `apiBase` send a mail to reset the password there; the service's answer is shown.
void requestPasswordResetEmail(const QString& apiBase, const QString& caption, const QString& prompt);
