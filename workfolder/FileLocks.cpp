#include "core/TForm1.h"

// The lock commands of the Work page's menus.
void TForm1::wireLocksAndEngagements() {}

// No lock requests are sent in this build yet.
bool TForm1::addRemoveFileLocks(const QString&, const QString&, bool, bool)
{
    return false;
}
