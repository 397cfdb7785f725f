/*
 * Asks the coordination service whether someone else is engaged in a file or a repository. Each
 * request posts the organisation, the member's identity and the repository name, plus the path
 * below the repository for files, with the session's token. file looks up the repository and
 * checks its pre-push hook, then hands over to fileIn. repositoryFree checks the hook itself and
 * relies on the repository looked up last. A reply that is not one of the free answers is read for
 * its "By" field, which decides between a message naming who is engaged and a result of unknown or
 * refused.
 */
#include "workfolder/EngagementChecks.h"

#include "core/Dialogs.h"
#include "core/JsonBody.h"
#include "core/TextTrim.h"
#include "core/Translations.h"
#include "workfolder/ReplyFields.h"
#include "workfolder/WorkContext.h"

bool EngagementChecks::fileReplyMeansFree(const QString& reply)
{
    // The service answers a file it keeps no record of with an error object whose code is 40x;
    // that, too, means nobody is engaged in it.
    return trimCtl(reply) == QLatin1String("NOTENGAGED") || reply.contains(QLatin1String("\"code\":40"));
}

bool EngagementChecks::repositoryReplyMeansFree(const QString& reply)
{
    // The reply must match exactly once trimCtl has run; any other reply, an empty one too, is
    // read as not free.
    return trimCtl(reply) == QLatin1String("ACTION=NotEngaged");
}

Engagement EngagementChecks::file(const QString& fullPath)
{
    const RepoLocation repo = context_.findRepoOfPath(fullPath);
    // A path in no repository has no hook of its own; the one looked up before says nothing about it.
    if (repo.found() && !context_.checkPrePushHook(true))
        return Engagement::Free;
    return fileIn(repo);
}

Engagement EngagementChecks::fileIn(const RepoLocation& repo)
{
    const Session& session = context_.session();
    const QString reply = context_.post(context_.apiUrl(QStringLiteral("checkFileEngagement")),
                                        JsonBody()
                                            .str(QStringLiteral("orgname"), session.orgName)
                                            .str(QStringLiteral("username"), context_.identity())
                                            .str(QStringLiteral("reposname"), repo.name)
                                            .str(QStringLiteral("filepath"), repo.below),
                                        session.pbToken);
    if (fileReplyMeansFree(reply))
        return Engagement::Free;
    const ReplyFields fields(reply);
    const QString by = fields.value(QStringLiteral("By"));
    // A reply that names nobody, a failed request for example, gives Unknown without any message
    // here.
    if (trimCtl(by).isEmpty())
        return Engagement::Unknown;
    showMsg(trFmt(QStringLiteral("msg069"),
                  {fields.value(QStringLiteral("Filepath")), by, fields.value(QStringLiteral("How"))}));
    return Engagement::Engaged;
}

bool EngagementChecks::repositoryFree(const QString& repoName)
{
    // When the hook check fails, the repository counts as free and the service is not asked at
    // all.
    if (!context_.checkPrePushHook(false))
        return true;
    const Session& session = context_.session();
    const QString reply = context_.post(context_.apiUrl(QStringLiteral("checkReposEngagement")),
                                        JsonBody()
                                            .str(QStringLiteral("orgname"), session.orgName)
                                            .str(QStringLiteral("username"), context_.identity())
                                            .str(QStringLiteral("reposname"), repoName),
                                        session.pbToken);
    if (repositoryReplyMeansFree(reply))
        return true;
    const QString by = ReplyFields(reply).value(QStringLiteral("By"));
    if (!by.isEmpty())
        showMsg(trFmt(QStringLiteral("msg070"), {repoName, by}));
    else
        showMsg(::tr(QStringLiteral("msg147")));
    return false;
}
