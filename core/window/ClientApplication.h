#pragma once
#include <QApplication>

// The application object: every event handler runs inside the exception guard, so no exception
// unwinds through Qt's event dispatch, and the program ends only when the main window's close is
// granted (not when its last window closes).
class ClientApplication : public QApplication {
    Q_OBJECT
public:
    ClientApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
