#include "core/AppNetworkManager.h"

#include <QCoreApplication>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>

#include <utility>

namespace {

QList<QPointer<QNetworkAccessManager>>& managers()
{
    static QList<QPointer<QNetworkAccessManager>> list;
    return list;
}

// Runs at the start of the application object's destruction; Qt forgets it once it ran.
void deleteManagers()
{
    const QList<QPointer<QNetworkAccessManager>> living = std::exchange(managers(), {});
    for (const QPointer<QNetworkAccessManager>& manager : living)
        delete manager.data();
}

} // namespace

QNetworkAccessManager* newAppNetworkManager()
{
    if (managers().isEmpty())
        qAddPostRoutine(deleteManagers);
    auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
    managers().append(manager);
    return manager;
}
