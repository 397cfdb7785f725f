// The Work page on the main window: the page, the file context its commands reach the window
// through, and the data-folder button of the bottom bar.
#include "core/window/TForm1.h"

#include "core/AppException.h"
#include "core/window/BottomBar.h"
#include "workfolder/window/FormWorkContext.h"
#include "workfolder/window/WorkPage.h"

#include <QMouseEvent>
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
    QToolButton* dataFolderBtn = bottomBar_->dataFolderBtn;
    connect(dataFolderBtn, &QToolButton::clicked, this, [this] { guarded([this] { workPage_->dataFolderBtnClick(); }); });
    // A tool button reports no right-button click, so the release itself is watched.
    onEvent(dataFolderBtn, QEvent::MouseButtonRelease, [this](QEvent* event) {
        workPage_->dataFolderBtnMouseUp(static_cast<QMouseEvent*>(event));
        return false;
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
