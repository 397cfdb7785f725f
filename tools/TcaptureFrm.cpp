#include "tools/TcaptureFrm.h"

#include <QListWidget>
#include <QVBoxLayout>

TcaptureFrm* captureFrm = nullptr;

TcaptureFrm::TcaptureFrm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("captureFrm"));
    setWindowTitle(QStringLiteral("Captures!"));
    auto* layout = new QVBoxLayout(this);
    capListBox = new QListWidget(this);
    capListBox->setObjectName(QStringLiteral("capListBox"));
    capListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(capListBox);
    captureFrm = this;
}

TcaptureFrm::~TcaptureFrm()
{
    if (captureFrm == this)
        captureFrm = nullptr;
}
