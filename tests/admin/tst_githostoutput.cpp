// What the Git-host scripts print, read as the Manage page relies on it, and the names it builds.
#include "admin/GitHostOutput.h"

#include <QTest>

using Outcome = CreationRecord::Outcome;
// Lets the Outcome enum serve as a QTest column type and a QFETCH value in creationRecord_data.
Q_DECLARE_METATYPE(Outcome)

class TestGitHostOutput : public QObject {
    Q_OBJECT
private slots:
    void listing_data();
    void listing();
    void creationRecord_data();
    void creationRecord();
    void creationFailure_data();
    void creationFailure();
    void projectReferenceOfTheHost_data();
    void projectReferenceOfTheHost();
    void projectPathOfTheHost_data();
    void projectPathOfTheHost();
    void namesOfKeyFiles_data();
    void namesOfKeyFiles();
};

// Each row gives what a listing script printed and, line by line, what parseRepoListing must keep:
// the lower-cased name, the id, the clone URL and the fifth field as namespace. It also gives the
// raw lines set aside.
void TestGitHostOutput::listing_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<QStringList>("cloneUrls");
    QTest::addColumn<QStringList>("namespaces");
    QTest::addColumn<QStringList>("skipped");

    // Quotes around fields are dropped and "Shop" becomes shop. Lines ending in CR CR LF still
    // split into two records, and the fourth field, ns/shop, is not returned.
    QTest::newRow("quoted fields, capitals, CR CR LF line ends as the runner gives them")
        << QStringLiteral("\"Shop\",42,\"git@h:ns/shop.git\",\"ns/shop\",\"ns\"\r\r\n"
                          "\"Docs\",7,\"git@h:ns/docs.git\",\"ns/docs\",\"ns\"\r\r\n")
        << QStringList{QStringLiteral("shop"), QStringLiteral("docs")} << QList<qint64>{42, 7}
        << QStringList{QStringLiteral("git@h:ns/shop.git"), QStringLiteral("git@h:ns/docs.git")}
        << QStringList{QStringLiteral("ns"), QStringLiteral("ns")} << QStringList{};
    // Only the line with exactly five fields survives. The lines with four and six fields are
    // dropped without being listed in skippedLines, unlike a bad id.
    QTest::newRow("four and six fields are passed over")
        << QStringLiteral("a,1,u,x\r\nb,2,u,x,ns\r\nc,3,u,x,ns,more\r\n")
        << QStringList{QStringLiteral("b")} << QList<qint64>{2} << QStringList{QStringLiteral("u")}
        << QStringList{QStringLiteral("ns")} << QStringList{};
    // Every field is trimmed, the id " 42 " included, before it is read as a number.
    QTest::newRow("blanks around the fields and the id")
        << QStringLiteral("  Shop  , 42 ,  git@h:s.git , x ,  ns  \r\n")
        << QStringList{QStringLiteral("shop")} << QList<qint64>{42} << QStringList{QStringLiteral("git@h:s.git")}
        << QStringList{QStringLiteral("ns")} << QStringList{};
    // The whole line that failed is listed in skippedLines, without its line end, while the lines
    // on either side are kept.
    QTest::newRow("an id that is no whole number drops its line only")
        << QStringLiteral("a,1,u,x,ns\r\nb,two,u,x,ns\r\nc,3,u,x,ns\r\n")
        << QStringList{QStringLiteral("a"), QStringLiteral("c")} << QList<qint64>{1, 3}
        << QStringList{QStringLiteral("u"), QStringLiteral("u")} << QStringList{QStringLiteral("ns"), QStringLiteral("ns")}
        << QStringList{QStringLiteral("b,two,u,x,ns")};
    // 4294967295 is above the largest signed 32-bit value 2147483647, so the id must be held as
    // qint64. A bare LF line end is accepted too.
    QTest::newRow("an id beyond 32 bits") << QStringLiteral("big,4294967295,u,x,ns\n") << QStringList{QStringLiteral("big")}
                                          << QList<qint64>{4294967295LL} << QStringList{QStringLiteral("u")}
                                          << QStringList{QStringLiteral("ns")} << QStringList{};
    // Every quote character is removed, not just the outer pair: "a"b" gives ab, and n"s gives ns.
    QTest::newRow("a quote inside a field goes too")
        << QStringLiteral("\"a\"b\",5,u,x,n\"s\n") << QStringList{QStringLiteral("ab")} << QList<qint64>{5}
        << QStringList{QStringLiteral("u")} << QStringList{QStringLiteral("ns")} << QStringList{};
    // Empty output gives an empty listing with no skipped line, not an error.
    QTest::newRow("nothing printed") << QString() << QStringList{} << QList<qint64>{} << QStringList{}
                                     << QStringList{} << QStringList{};
}

// Copies each listed repository's fields into parallel lists in listing order, so a wrong order or
// a missing record fails the comparisons.
void TestGitHostOutput::listing()
{
    QFETCH(QString, output);
    QFETCH(QStringList, names);
    QFETCH(QList<qint64>, ids);
    QFETCH(QStringList, cloneUrls);
    QFETCH(QStringList, namespaces);
    QFETCH(QStringList, skipped);
    const RepoListing listing = parseRepoListing(output);
    QStringList gotNames, gotUrls, gotNamespaces;
    QList<qint64> gotIds;
    for (const ListedRepo& repo : listing.repos) {
        gotNames.append(repo.name);
        gotIds.append(repo.data.id);
        gotUrls.append(repo.data.cloneUrl);
        gotNamespaces.append(repo.data.namespace_);
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotIds, ids);
    QCOMPARE(gotUrls, cloneUrls);
    QCOMPARE(gotNamespaces, namespaces);
    QCOMPARE(listing.skippedLines, skipped);
}

// parseCreationRecord reads one creation line. Unlike the listing, it keeps quotes and case in the
// fields. Anything but exactly five comma-separated parts gives NotFiveParts with every field
// empty.
void TestGitHostOutput::creationRecord_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("cloneUrl");
    QTest::addColumn<QString>("nameSpace");
    // The path comes from the first part, the clone URL from the third and the namespace from the
    // fifth; the fourth is not kept. The trailing CRLF does not spoil the namespace.
    QTest::newRow("five parts") << QStringLiteral("shop,42,git@h:ns/shop.git,https://h/ns/shop,ns\r\n") << Outcome::Ok
                                << QStringLiteral("shop") << qint64(42) << QStringLiteral("git@h:ns/shop.git")
                                << QStringLiteral("ns");
    // The quotes stay in the path, clone URL and namespace, while the blanks around the id are
    // still trimmed so that 42 is read.
    QTest::newRow("quotes are kept") << QStringLiteral("\"ns/shop\", 42 ,\"u\",x,\"ns\"") << Outcome::Ok
                                     << QStringLiteral("\"ns/shop\"") << qint64(42) << QStringLiteral("\"u\"")
                                     << QStringLiteral("\"ns\"");
    QTest::newRow("four parts") << QStringLiteral("shop,42,u,ns") << Outcome::NotFiveParts << QString() << qint64(0)
                                << QString() << QString();
    // A sixth part is not folded into the fifth: the record is refused whole.
    QTest::newRow("a comma in the last part") << QStringLiteral("shop,42,u,x,ns,extra") << Outcome::NotFiveParts
                                              << QString() << qint64(0) << QString() << QString();
    QTest::newRow("garbage") << QStringLiteral("Segmentation fault\r\n") << Outcome::NotFiveParts << QString()
                             << qint64(0) << QString() << QString();
    // A bad id still leaves the path, clone URL and namespace filled; only the id stays 0 and the
    // outcome names the cause.
    QTest::newRow("an id that is no number") << QStringLiteral("shop,4x2,u,x,ns") << Outcome::IdNotANumber
                                             << QStringLiteral("shop") << qint64(0) << QStringLiteral("u")
                                             << QStringLiteral("ns");
}

void TestGitHostOutput::creationRecord()
{
    QFETCH(QString, output);
    QFETCH(Outcome, outcome);
    QFETCH(QString, path);
    QFETCH(qint64, id);
    QFETCH(QString, cloneUrl);
    QFETCH(QString, nameSpace);
    const CreationRecord record = parseCreationRecord(output);
    QCOMPARE(record.outcome, outcome);
    QCOMPARE(record.path, path);
    QCOMPARE(record.data.id, id);
    QCOMPARE(record.data.cloneUrl, cloneUrl);
    QCOMPARE(record.data.namespace_, nameSpace);
}

// creationFailed is true only when the output is five fields that each read exactly "null" after
// trimming, in lower case.
void TestGitHostOutput::creationFailure_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("failed");
    QTest::newRow("a record") << QStringLiteral("shop,42,u,x,ns") << false;
    QTest::newRow("the failure record") << QStringLiteral("null,null,null,null,null") << true;
    // Blanks around each field and the CRLF line end are trimmed before the comparison.
    QTest::newRow("the failure record with blanks and a line end") << QStringLiteral(" null, null,null ,null,null\r\n") << true;
    // A name that is, or holds, a part of the word: only the fields decide.
    QTest::newRow("a repository named l") << QStringLiteral("l,42,git@h:ns/l.git,https://h/ns/l,ns") << false;
    QTest::newRow("a repository named nu") << QStringLiteral("nu,42,git@h:ns/nu.git,https://h/ns/nu,ns") << false;
    // A first field of null alone is not enough; the other four fields decide here.
    QTest::newRow("a repository named null") << QStringLiteral("null,42,git@h:ns/null.git,https://h/ns/null,ns") << false;
    QTest::newRow("a name holding null") << QStringLiteral("nullable,42,git@h:ns/nullable.git,x,ns") << false;
    // The comparison is case-sensitive, so Null in one field leaves the record an ordinary one.
    QTest::newRow("Null in capitals is no failure") << QStringLiteral("shop,42,u,Null,ns") << false;
    // Other outputs are no record: the creation stops on their field count.
    QTest::newRow("null in a JSON field") << QStringLiteral("{\"id\": null}") << false;
    // Four nulls out of five is no failure record.
    QTest::newRow("some fields null") << QStringLiteral("shop,null,null,null,null") << false;
}

void TestGitHostOutput::creationFailure()
{
    QFETCH(QString, output);
    QFETCH(bool, failed);
    QCOMPARE(creationFailed(output), failed);
}

// For GitLab, in any case of letters, the reference is the id as decimal text. For other hosts, a
// path holding a slash is used as it is, and a bare path is prefixed with the namespace and a
// slash. An empty path, or a bare path with no namespace, gives an empty reference.
void TestGitHostOutput::projectReferenceOfTheHost_data()
{
    QTest::addColumn<QString>("gitSys");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("nameSpace");
    QTest::addColumn<QString>("reference");
    QTest::newRow("GitLab: the id") << QStringLiteral("Gitlab") << QStringLiteral("shop") << QStringLiteral("ns")
                                    << QStringLiteral("42");
    QTest::newRow("GitLab in capitals") << QStringLiteral("GITLAB") << QStringLiteral("team/shop")
                                        << QStringLiteral("ns") << QStringLiteral("42");
    QTest::newRow("another host, a bare path") << QStringLiteral("Gitea") << QStringLiteral("shop")
                                               << QStringLiteral("team") << QStringLiteral("team/shop");
    // The namespace other is ignored because the path already holds a slash.
    QTest::newRow("another host, a full path") << QStringLiteral("Gitea") << QStringLiteral("team/shop")
                                               << QStringLiteral("other") << QStringLiteral("team/shop");
    QTest::newRow("another host, no path") << QStringLiteral("Gitea") << QString() << QStringLiteral("team")
                                           << QString();
    QTest::newRow("another host, no namespace for a bare path")
        << QStringLiteral("Gitea") << QStringLiteral("shop") << QString() << QString();
}

// Every record built here has id 42, so 42 can only show up in the rows for GitLab.
void TestGitHostOutput::projectReferenceOfTheHost()
{
    QFETCH(QString, gitSys);
    QFETCH(QString, path);
    QFETCH(QString, nameSpace);
    QFETCH(QString, reference);
    CreationRecord record;
    record.outcome = Outcome::Ok;
    record.path = path;
    record.data.id = 42;
    record.data.namespace_ = nameSpace;
    QCOMPARE(projectReference(gitSys, record), reference);
}

// The owner is trimmed and joined to the repository name with a slash. For GitLab, in any case,
// the slash is written %2F, so " ns " gives ns%2Fshop.
void TestGitHostOutput::projectPathOfTheHost_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("gitSys");
    QTest::addColumn<QString>("path");
    QTest::newRow("GitLab") << QStringLiteral(" ns ") << QStringLiteral("Gitlab") << QStringLiteral("ns%2Fshop");
    QTest::newRow("gitlab lower case") << QStringLiteral("ns") << QStringLiteral("gitlab") << QStringLiteral("ns%2Fshop");
    QTest::newRow("another host") << QStringLiteral("ns") << QStringLiteral("Gitea") << QStringLiteral("ns/shop");
}

void TestGitHostOutput::projectPathOfTheHost()
{
    QFETCH(QString, owner);
    QFETCH(QString, gitSys);
    QFETCH(QString, path);
    QCOMPARE(projectPath(owner, gitSys, QStringLiteral("shop")), path);
}

// memberWord trims the outer blanks and turns each inner blank into an underscore, so three blanks
// give three underscores. keyName joins the repository and that word with an underscore.
void TestGitHostOutput::namesOfKeyFiles_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("two words") << QStringLiteral(" Ann Lee ") << QStringLiteral("shop_Ann_Lee") << false;
    QTest::newRow("three blanks between") << QStringLiteral("Ann   Lee") << QStringLiteral("shop_Ann___Lee") << false;
    QTest::newRow("a slash") << QStringLiteral("a/b") << QStringLiteral("shop_a/b") << true;
    QTest::newRow("a backslash") << QStringLiteral("a\\b") << QStringLiteral("shop_a\\b") << true;
    // Both ../x and .. alone count as leaving the folder, while a.b with a single dot does not.
    QTest::newRow("up a folder") << QStringLiteral("../x") << QStringLiteral("shop_../x") << true;
    QTest::newRow("two dots alone") << QStringLiteral("..") << QStringLiteral("shop_..") << true;
    QTest::newRow("one dot") << QStringLiteral("a.b") << QStringLiteral("shop_a.b") << false;
}

// The key name is compared as built even for the rows that leave the folder, so keyName itself
// does not refuse them. Only leavesMembersFolder tells that they do.
void TestGitHostOutput::namesOfKeyFiles()
{
    QFETCH(QString, member);
    QFETCH(QString, key);
    QFETCH(bool, leaves);
    QCOMPARE(keyName(QStringLiteral("shop"), memberWord(member)), key);
    QCOMPARE(leavesMembersFolder(memberWord(member)), leaves);
}

// The functions tested are plain text parsing, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TestGitHostOutput)
#include "tst_githostoutput.moc"
