#include "admin/OrgCodeRules.h"

#include "git/NameChecks.h"

QString orgCodeRefusal(const QString& code, const QString& owner, bool create)
{
    const QString trimmed = code.trimmed();
    if (owner.trimmed().isEmpty() || trimmed.isEmpty())
        return QStringLiteral("msg079b");
    if (trimmed.size() < 4 || trimmed.size() > 8 || !isIdentifierName(trimmed, false))
        return QStringLiteral("msg079");
    // "own" stands for the member who creates the organisation; nothing else may own a new one.
    if (create && owner != QLatin1String("own"))
        return QStringLiteral("msg155h");
    return {};
}
