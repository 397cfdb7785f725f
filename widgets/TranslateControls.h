#pragma once
#include <QStringList>

class QWidget;

// Captions of labels and hints (tool tip and status tip) of every named child of the form, by
// object name, in creation order; `excluded` labels keep their caption but still get their hint.
// Children whose object name is empty or begins with "qt_" are skipped.
void translateControls(QWidget* form, const QStringList& excluded);
