/*
 * Passes each request that the Manage page's logic makes through the admin context on to the
 * Manage page. Lists and selection go to the page's own methods. The clone URL and the token are
 * read and written straight on the page's line edits. Marking the clone URL as copied selects all
 * of its text.
 */
#include "admin/window/FormAdminContext.h"

#include "admin/window/ManagePage.h"

#include <QLineEdit>

void FormAdminContext::showRepos(const QList<ListedRepo>& repos) { form_.managePage().showRepos(repos); }
void FormAdminContext::addRepo(const ListedRepo& repo) { form_.managePage().addRepo(repo); }
std::optional<ListedRepo> FormAdminContext::selectedRepo() const { return form_.managePage().selectedRepo(); }
void FormAdminContext::showMembers(const QStringList& members) { form_.managePage().showMembers(members); }
QStringList FormAdminContext::members() const { return form_.managePage().members(); }
QString FormAdminContext::selectedMember() const { return form_.managePage().selectedMember(); }
void FormAdminContext::showCloneUrl(const QString& url) { form_.managePage().memberCloneUrl1->setText(url); }
QString FormAdminContext::cloneUrl() const { return form_.managePage().memberCloneUrl1->text(); }
void FormAdminContext::markCloneUrlCopied() { form_.managePage().memberCloneUrl1->selectAll(); }
QString FormAdminContext::tokenText() const { return form_.managePage().gitlabApiToken1->text(); }
void FormAdminContext::setTokenText(const QString& text) { form_.managePage().gitlabApiToken1->setText(text); }
void FormAdminContext::focusTokenField() { form_.managePage().focusTokenField(); }

// Flips between Normal and Password only; a field in any other echo mode comes out Normal.
void FormAdminContext::toggleTokenMask()
{
    QLineEdit* field = form_.managePage().gitlabApiToken1;
    field->setEchoMode(field->echoMode() == QLineEdit::Normal ? QLineEdit::Password : QLineEdit::Normal);
}
