/*
 * Loads the source tree's English translations and installs them, even when reading fails.
 */
#include "tests/support/ShippedEnglish.h"

#include "tests/support/TempInstall.h"

ShippedEnglish::ShippedEnglish()
{
    loaded_ = table_.loadFile(TempInstall::resourcesSourceDir() + QStringLiteral("translations/en.translations.txt"));
    Translations::install(&table_);
}
