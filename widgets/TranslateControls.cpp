#include "widgets/TranslateControls.h"

#include "core/Translations.h"

#include <QLabel>
#include <QWidget>

namespace {
// Walks the form's own widgets in creation order. Another window parented to the form (a dialog)
// has controls of its own and is translated by its own window.
void translateChildren(QWidget* parent, const QStringList& excluded)
{
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        const QString name = widget->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) {
            const QString text = trOrEmpty(name);
            if (!text.isEmpty()) {
                auto* label = qobject_cast<QLabel*>(widget);
                if (label && !excluded.contains(name)) {
                    label->setTextFormat(Qt::PlainText);
                    label->setText(text);
                }
                widget->setToolTip(text);
                widget->setStatusTip(text);
            }
        }
        // Qt's internal children (a tab widget's stack, a scroll area's viewport) hold named pages.
        translateChildren(widget, excluded);
    }
}
} // namespace

void translateControls(QWidget* form, const QStringList& excluded)
{
    if (form)
        translateChildren(form, excluded);
}
