#include "admin/GitHostScripts.h"

#include "platform/Paths.h"

CapturedRun runGitHostScript(const QString& script, const QStringList& args)
{
    return runAndCaptureRun(platform::Paths::besideExe(script), args);
}
