#pragma once
// The two ways a member asks a companion window for help, as a table column: its "?" button, which
// opens the window's own topic, or F1 in one of its fields, which opens the topic the main window
// follows (the control under the mouse).
#include <QTest>
#include <QToolButton>
#include <QWidget>

inline void helpWays()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("? button") << false;
    QTest::newRow("F1") << true;
}

// Shows the window and asks for help the way the row says; false when the window did not show.
[[nodiscard]] inline bool askForHelp(QWidget& window, QWidget* field, QToolButton* button, bool byKey)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    if (byKey) {
        window.activateWindow();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_F1);
    } else {
        button->click();
    }
    return true;
}
