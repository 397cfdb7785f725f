#pragma once
#include "core/Translations.h"

#include <QList>
#include <QString>

// A service reply that names a message key ("taken %s in %s" under its key): its translation,
// formatted with `args`, when the table has one; otherwise the reply as it came. The reply itself is
// never used as a format, so a "%" in an unknown reply is shown as it stands. A translation whose
// placeholders do not fit `args` is shown unformatted.
[[nodiscard]] QString serverReplyText(const QString& reply, const QList<FmtArg>& args);
