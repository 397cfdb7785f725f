#pragma once
#include "core/Translations.h"

#include <QList>
#include <QString>

// A reply of the service that names a message key ("msg079x"): the key's text formatted with
// `args` when this program has a translation for it, else the reply as it came. The reply itself
// is never read as a format, so a "%s" the service sends is shown as it stands; a translation
// whose placeholders do not fit `args` is shown unformatted. A reply of nothing but blanks shows the
// table's "empty" text when it has one.
[[nodiscard]] QString replyAsMessage(const QString& reply, const QList<FmtArg>& args = {});
