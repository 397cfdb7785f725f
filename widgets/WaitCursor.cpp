/*
 * Pushes the wait cursor onto Qt's application override-cursor stack and pops it again, but only
 * when the running application is a QGuiApplication.
 */
#include "widgets/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
bool haveGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

// shown_ records whether the constructor pushed, so the destructor pops exactly once for its own
// push and never otherwise.
WaitCursor::WaitCursor() : shown_(haveGui())
{
    if (shown_)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    if (shown_)
        QGuiApplication::restoreOverrideCursor();
}

void WaitCursor::show()
{
    if (haveGui())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void WaitCursor::restore()
{
    if (haveGui())
        QGuiApplication::restoreOverrideCursor();
}
