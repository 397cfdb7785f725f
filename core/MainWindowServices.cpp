// Services of the main window that belong to no page: the reaction to the member choosing a page.
#include "core/TForm1.h"

#include "core/AppException.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

void TForm1::wirePageControl()
{
    // Qt reports every page change, also those the program makes; only a page the member chooses
    // (a click, a key or the wheel on the tabs) runs the handler.
    const auto memberInput = [this](QEvent*) {
        memberChoosingPage_ = true;
        QTimer::singleShot(0, this, [self = QPointer<TForm1>(this)] {
            if (self)
                self->memberChoosingPage_ = false;
        });
        return false;
    };
    for (QObject* control : {static_cast<QObject*>(PageControl1->tabBar()), static_cast<QObject*>(PageControl1)})
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::KeyPress, QEvent::Wheel})
            onEvent(control, type, memberInput);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (!std::exchange(memberChoosingPage_, false))
            return;
        guarded([this] { PageControl1Change(); });
    });
}

void TForm1::PageControl1Change()
{
    QWidget* page = PageControl1->currentWidget();
    if (!page)
        return;
    StatusBar1->showMessage(page->toolTip());
    session_.helpTopic = page->objectName();
    gitlabApiToken1->setEchoMode(QLineEdit::Password);
    if (page == tsStart)
        loadStartPage();
    FileDateTime->setVisible(page == tsData);
}
