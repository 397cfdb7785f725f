#include "workfolder/FormWorkContext.h"

#include "core/ServiceClient.h"
#include "core/TForm1.h"
#include "git/RepoEvents.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>

RepoLocation FormWorkContext::findRepoOfPath(const QString& path)
{
    return form_.findRepoOfPath(path);
}

bool FormWorkContext::checkPrePushHook(bool tell)
{
    return form_.checkPrePushHook(tell);
}

bool FormWorkContext::matchesIgnoreFile(const QString& fileName, const QString& ignoreFile)
{
    return form_.matchesIgnoreFile(fileName, ignoreFile);
}

void FormWorkContext::addModifiedRepo(const QString& folder)
{
    session().addModifiedRepo(folder);
}

void FormWorkContext::setCurrentFolderCaption(const QString& folder)
{
    form_.setCurrentFolderCaption(folder);
}

void FormWorkContext::setCurrentFolderText(const QString& text)
{
    form_.currFolder->setText(text);
}

void FormWorkContext::appendRepoEvent(const QString& repoName, const QString& line)
{
    ::appendRepoEvent(repoName, line);
}

void FormWorkContext::selectTreeFolder(const QString& folder)
{
    form_.selectTreeFolder(folder);
}

QString FormWorkContext::treeFolder() const
{
    return form_.treeFolder();
}

void FormWorkContext::setListRoot(const QString& folder)
{
    form_.setListRoot(folder);
}

QString FormWorkContext::listFolder() const
{
    return form_.listFolder();
}

QStringList FormWorkContext::selectedFileNames() const
{
    return form_.selectedFileNames();
}

void FormWorkContext::refreshTreeAndList()
{
    form_.refreshTreeAndList();
}

void FormWorkContext::updateListedFile(const QString& fileName)
{
    form_.updateListedFile(fileName);
}

void FormWorkContext::repaintTreeAndList()
{
    form_.repaintTreeAndList();
}

bool FormWorkContext::watcherStopped() const
{
    return form_.watcherStopped;
}

QString FormWorkContext::selectedItem() const
{
    return form_.selectedItem();
}

bool FormWorkContext::askPullIfNotPulled(const QString& repoName)
{
    return form_.askPullIfNotPulled(repoName);
}

void FormWorkContext::refreshAfterFileCommand(const QString& folder)
{
    form_.refreshAfterFileCommand(folder);
}

void FormWorkContext::moveTreeTo(const QString& folder)
{
    form_.settingTreePath = true;
    const auto done = qScopeGuard([this] { form_.settingTreePath = false; });
    form_.selectTreeFolder(folder);
}

bool FormWorkContext::workPageShown() const
{
    return form_.PageControl1->currentWidget() == form_.tsData;
}

void FormWorkContext::showWorkPage()
{
    form_.PageControl1->setCurrentWidget(form_.tsData);
}
