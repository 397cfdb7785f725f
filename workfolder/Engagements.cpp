#include "core/TForm1.h"

// The engagement checks ask nothing of the service in this build yet: everything counts as free.
bool TForm1::checkFileEngagement(const QString&)
{
    return true;
}

bool TForm1::checkReposEngagement(const QString&)
{
    return true;
}

bool TForm1::askPullIfNotPulled(const QString&)
{
    return true;
}
