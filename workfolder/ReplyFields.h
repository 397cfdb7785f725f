#pragma once
#include <QString>
#include <QStringList>

// A service reply read as name=value lines: lines end at CR, LF or CR LF; each line splits at its
// first "="; names are compared without regard to case and the first line with a name gives its
// value. Lines without "=" name nothing.
class ReplyFields {
public:
    explicit ReplyFields(const QString& reply);

    // The value of the first line with this name, as it stands; empty when no line has the name.
    [[nodiscard]] QString value(const QString& name) const;

private:
    QStringList lines_;
};
