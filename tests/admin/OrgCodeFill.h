#pragma once
#include "admin/window/TForm3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

// Fills the organisation-code window in as a member would; a tick is a click on "Create if not
// found".
inline void fillIn(TForm3& window, const QString& code, const QString& owner, int ticks = 0)
{
    window.orgnames->setCurrentText(code);
    window.fullownernameEdit->setText(owner);
    for (int i = 0; i < ticks; ++i)
        window.createChk->click();
}
