#pragma once
#include <QWidget>

class QListWidget;

// The capture window. This build holds its list of captured texts; capturing and sending cards
// are not part of it yet, so the window is never shown.
class TcaptureFrm : public QWidget {
    Q_OBJECT
public:
    explicit TcaptureFrm(QWidget* parent = nullptr);
    ~TcaptureFrm() override;

    QListWidget* capListBox = nullptr;
};

extern TcaptureFrm* captureFrm;
