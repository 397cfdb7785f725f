#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Changes environment variables of the test process and puts every one back as it was (set, empty
// or unset) when it goes out of scope, in reverse order. Child processes started meanwhile inherit
// the changed values.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const QByteArray& name, const QByteArray& value);
    void set(const QByteArray& name, const QString& value);
    void unset(const QByteArray& name);

    // Puts everything back now; the guard can be used again afterwards.
    void restore();

private:
    struct Saved {
        QByteArray name;
        std::optional<QByteArray> value; // nullopt: the variable was not set
    };
    void remember(const QByteArray& name);
    QList<Saved> saved_;
};
