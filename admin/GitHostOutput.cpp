/*
 * Reads what the Git-host scripts print into repository records, and builds the names and paths
 * the Manage page hands to those scripts. The listing and the creation record are both split at
 * commas, and their project id goes through projectId. In a listing, a line with a bad id is
 * returned for logging, while a line with the wrong field count is passed over.
 */
#include "admin/GitHostOutput.h"

#include <algorithm>

namespace {

// A project id: decimal, blanks around it allowed.
std::optional<qint64> projectId(const QString& text)
{
    bool ok = false;
    // Accepts only a base-10 whole number, so " 42 " gives 42, while "4a" or an empty field sets
    // ok to false.
    const qint64 id = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

RepoListing parseRepoListing(const QString& output)
{
    RepoListing listing;
    QString text = output;
    // Quotes are removed before splitting, so "app","7" reads as app and 7.
    text.remove(QLatin1Char('"'));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(','));
        // Takes lines like "app,7,url,x,ns". A value holding a comma makes six fields, and a blank
        // trailing line makes one, so both are passed over.
        if (fields.size() != 5)
            continue;
        const std::optional<qint64> id = projectId(fields.at(1));
        if (!id) {
            listing.skippedLines.append(line.trimmed());
            continue;
        }
        // The name is lowercased, so "App" is listed as "app".
        listing.repos.append({fields.at(0).trimmed().toLower(),
                              TProjectData{*id, fields.at(2).trimmed(), fields.at(4).trimmed()}});
    }
    return listing;
}

CreationRecord parseCreationRecord(const QString& output)
{
    CreationRecord record;
    const QStringList parts = output.split(QLatin1Char(','));
    // A record that is not five parts keeps the NotFiveParts outcome with every field empty.
    if (parts.size() != 5)
        return record;
    // The fields are filled before the id is checked, so idText is there to report when the id
    // fails.
    record.path = parts.at(0).trimmed();
    record.idText = parts.at(1).trimmed();
    record.data.cloneUrl = parts.at(2).trimmed();
    record.data.namespace_ = parts.at(4).trimmed();
    const std::optional<qint64> id = projectId(record.idText);
    if (!id) {
        record.outcome = CreationRecord::Outcome::IdNotANumber;
        return record;
    }
    record.data.id = *id;
    record.outcome = CreationRecord::Outcome::Ok;
    return record;
}

bool creationFailed(const QString& output)
{
    const QStringList fields = output.split(QLatin1Char(','));
    // "null, null" gives true. Empty output splits into one empty field, which is not "null", so
    // it gives false.
    return std::all_of(fields.cbegin(), fields.cend(),
                       [](const QString& field) { return field.trimmed() == QLatin1String("null"); });
}

QString projectReference(const QString& gitSys, const CreationRecord& record)
{
    // On GitLab only the id counts: id 7 gives "7" whatever the path.
    if (gitSys.toLower() == QLatin1String("gitlab"))
        return QString::number(record.data.id);
    // A path like "team/app" is used as it stands. An empty path gives an empty reference.
    if (record.path.isEmpty() || record.path.contains(QLatin1Char('/')))
        return record.path;
    if (record.data.namespace_.isEmpty())
        return QString();
    // Namespace "team" and path "app" give "team/app".
    return record.data.namespace_ + QLatin1Char('/') + record.path;
}

QString projectPath(const QString& owner, const QString& gitSys, const QString& repo)
{
    // Owner " acme " and repo "app" on GitLab give "acme%2Fapp". Only the owner is trimmed.
    const QString separator = gitSys.toLower() == QLatin1String("gitlab") ? QStringLiteral("%2F") : QStringLiteral("/");
    return owner.trimmed() + separator + repo;
}

QString memberWord(const QString& name)
{
    QString word = name.trimmed();
    // "Ann Lee " gives "Ann_Lee". Only spaces are replaced, not other blanks.
    word.replace(QLatin1Char(' '), QLatin1Char('_'));
    return word;
}

QString keyName(const QString& repo, const QString& member)
{
    return repo + QLatin1Char('_') + member;
}

bool leavesMembersFolder(const QString& name)
{
    // "a..b" also counts, because ".." is a substring test.
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String(".."));
}
