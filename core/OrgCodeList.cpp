/*
 * Keeps the codes and a selected index in step: load resets both, save and select move the index,
 * and line() writes the list back with the selected code first.
 */
#include "core/OrgCodeList.h"

void OrgCodeList::load(const QString& fileText)
{
    const QString text = fileText.trimmed();
    // Codes keep inner spaces and duplicates: "A, B ,A" gives A, " B ", A.
    entries_ = text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
    selected_ = entries_.isEmpty() ? -1 : 0;
}

void OrgCodeList::save(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty() || entries_.contains(trimmed, Qt::CaseSensitive))
        return;
    entries_.prepend(trimmed);
    selected_ = 0;
}

void OrgCodeList::select(const QString& code)
{
    const qsizetype at = entries_.indexOf(code.trimmed());
    if (at >= 0)
        selected_ = int(at);
}

QString OrgCodeList::line() const
{
    QStringList codes;
    if (selected_ >= 0)
        codes.append(entries_.at(selected_).trimmed());
    // With " B " selected in that list, the line is "B,A,A".
    for (int i = 0; i < entries_.size(); ++i)
        if (i != selected_)
            codes.append(entries_.at(i).trimmed());
    return codes.join(QLatin1Char(','));
}

QString OrgCodeList::current() const
{
    return selected_ >= 0 ? entries_.at(selected_).trimmed() : QString();
}
