#pragma once
#include <QString>
#include <QStringList>

// The items as one comma-separated text, the way the log has always shown path lists: an item
// holding a blank, a comma, a double quote or a control character is put in double quotes, with
// its own double quotes doubled.
[[nodiscard]] QString commaText(const QStringList& items);
