#include "core/TForm1.h"

#include <QMutex>

QString heldValue;
std::unique_ptr<QMutex> heldValueLock;

// The local server is not part of this build yet: nothing listens, and starting it cannot fail.
bool TForm1::startStopLocalHostServer()
{
    return true;
}

bool TForm1::localServerRunning() const
{
    return false;
}

void TForm1::wireLocalServer() {}
