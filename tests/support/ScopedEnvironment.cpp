/*
 * Saves each variable's earlier value the first time it is set or unset, then changes it with
 * qputenv or qunsetenv. restore goes through the saved list from the back, putting values back or
 * unsetting names, and empties the list so the guard can be used again.
 */
#include "tests/support/ScopedEnvironment.h"

ScopedEnvironment::~ScopedEnvironment()
{
    restore();
}

void ScopedEnvironment::remember(const QByteArray& name)
{
    // Only the first change of a name knows the original value.
    for (const Saved& s : saved_)
        if (s.name == name)
            return;
    Saved s{name, std::nullopt};
    // Tells an unset variable from one set to empty, which qgetenv alone does not.
    if (qEnvironmentVariableIsSet(name.constData()))
        s.value = qgetenv(name.constData());
    saved_.append(s);
}

void ScopedEnvironment::set(const QByteArray& name, const QByteArray& value)
{
    remember(name);
    qputenv(name.constData(), value);
}

void ScopedEnvironment::set(const QByteArray& name, const QString& value)
{
    set(name, value.toUtf8());
}

void ScopedEnvironment::unset(const QByteArray& name)
{
    remember(name);
    qunsetenv(name.constData());
}

void ScopedEnvironment::restore()
{
    for (auto it = saved_.crbegin(); it != saved_.crend(); ++it) {
        if (it->value)
            qputenv(it->name.constData(), *it->value);
        else
            qunsetenv(it->name.constData());
    }
    saved_.clear();
}
