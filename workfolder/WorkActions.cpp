// The Work page on the main window: the page, the file context its commands reach the window
// through, the data-folder button of the bottom bar, the watcher's start and stop, and the
// activation of the application, after which the tree's folder is selected again.
#include "core/TForm1.h"

#include "core/AppException.h"
#include "core/MainThreadGate.h"
#include "workfolder/FormWorkContext.h"
#include "workfolder/WorkPage.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>

void TForm1::makeWorkPage()
{
    workContext_ = std::make_unique<FormWorkContext>(*this);
    WorkPage::Frame frame;
    frame.currFolder = currFolder;
    frame.FileDateTime = FileDateTime;
    frame.flushLog = [this] { flushHeldLog(); };
    workPage_ = new WorkPage(*workContext_, *actions_, *events_, std::move(frame));
    PageControl1->addTab(workPage_, QStringLiteral("Work"));
}

void TForm1::wireWorkPage()
{
    connect(dataFolderBtn, &QToolButton::clicked, this, [this] { guarded([this] { workPage_->dataFolderBtnClick(); }); });
    // A tool button reports no right-button click, so the release itself is watched.
    onEvent(dataFolderBtn, QEvent::MouseButtonRelease, [this](QEvent* event) {
        workPage_->dataFolderBtnMouseUp(static_cast<QMouseEvent*>(event));
        return false;
    });
}

void TForm1::installAppActivateHandler()
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [self = QPointer<TForm1>(this)](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    return;
                MainThreadGate::run([self] {
                    if (self)
                        self->workPage_->onAppActivate();
                });
            });
}

WorkContext& TForm1::workContext()
{
    return *workContext_;
}

FileContext& TForm1::fileContext()
{
    return *workContext_;
}

void TForm1::startDirectoryWatcher()
{
    workPage_->startDirectoryWatcher();
}

void TForm1::stopDirectoryWatcher()
{
    workPage_->stopDirectoryWatcher(closing);
}
