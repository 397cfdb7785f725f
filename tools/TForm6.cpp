/*
 * Builds the always-on-top help viewer: an HtmlView in a white frame, a bottom bar with translate,
 * search and open-in-browser controls, and a Back, Forward and Reload context menu. Page loading,
 * history and link handling go to a ThtmlViewHelper made over the viewer. Every button and menu
 * action reaches it through guarded member handlers. The host supplies the help sites, the
 * language and the main-window repaint on close, and helpViewerWindow makes the single Form6 on
 * first use.
 */
#include "tools/TForm6.h"

#include "BuildInfo.h"
#include "core/AppException.h"
#include "widgets/NamedComponent.h"
#include "widgets/TranslateControls.h"
#include "platform/Desktop.h"
#include "tools/HelpAddresses.h"
#include "tools/HtmlView.h"
#include "tools/ThtmlViewHelper.h"
#include "widgets/WindowHelp.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

TForm6* Form6 = nullptr;

TForm6::TForm6(HelpViewerHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), host_(host)
{
    Form6 = this;
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Help"));
    resize(760, 560);

    // Narrow white panels frame the viewer.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    auto* frame = new QWidget(this);
    frame->setAutoFillBackground(true);
    frame->setPalette(white);
    auto* framed = new QVBoxLayout(frame);
    framed->setContentsMargins(6, 6, 6, 6);
    HtmlViewer1 = makeNamed<HtmlView>("HtmlViewer1", frame);
    HtmlViewer1->setFrameShape(QFrame::NoFrame);
    HtmlViewer1->setPalette(white);
    HtmlViewer1->document()->setDefaultFont(QFont(QStringLiteral("sans-serif"), 10));
    HtmlViewer1->setContextMenuPolicy(Qt::CustomContextMenu);
    framed->addWidget(HtmlViewer1);

    translator = makeNamed<QToolButton>("translator", this);
    translator->setText(QStringLiteral("Translate"));
    translator->setToolTip(QStringLiteral(
        "Translate to languge as  given in the 'language' variable in [System] section of Duvarezi.ini"));
    searchField = makeNamed<QLineEdit>("searchField", this);
    searchField->setToolTip(QStringLiteral("Search in the entire documentation"));
    searchBtn = makeNamed<QPushButton>("searchBtn", QStringLiteral("Search"), this);
    searchBtn->setToolTip(QStringLiteral("Click here to start the search in the default browser"));
    searchBtn->setAutoDefault(false);
    opBrowser = makeNamed<QPushButton>("opBrowser", QStringLiteral("Open in browser"), this);
    opBrowser->setToolTip(QStringLiteral("Show this help in your current browser"));
    opBrowser->setAutoDefault(false);

    BrowserMenu_B = makeNamed<QMenu>("BrowserMenu_B", this);
    goBack = makeNamed<QAction>("goBack", QStringLiteral("Back"), this);
    goForward = makeNamed<QAction>("goForward", QStringLiteral("Forward"), this);
    MenuItem1 = makeNamed<QAction>("MenuItem1", QStringLiteral("Reload"), this);
    MenuItem1->setToolTip(QStringLiteral("Reload the current page"));
    MenuItem1->setStatusTip(MenuItem1->toolTip());
    BrowserMenu_B->addActions({goBack, goForward, MenuItem1});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 4);
    column->addWidget(frame, 1);
    // The search and the browser button keep to the right edge, the translation to the left.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(translator);
    bar->addStretch(1);
    bar->addWidget(searchField);
    bar->addWidget(searchBtn);
    bar->addWidget(opBrowser);
    column->addLayout(bar);

    // The helper is made once the viewer exists and holds it for all loading, starting from the
    // default help site and the export marker.
    viewHelper_ = std::make_unique<ThtmlViewHelper>(
        *HtmlViewer1, ThtmlViewHelper::siteOf(QString::fromLatin1(buildinfo::defaultHelpSite)),
        QStringList{QString::fromUtf16(kExportMarker)});
    HtmlViewer1->setVisitedLimit(HtmlView::defaultVisitedLimit);
    translator->setVisible(host_.trLanguage() != QLatin1String("en"));
    translateControls(this, {});

    // on(&TForm6::x) makes a slot that runs that member handler through guarded, with the member
    // pointer captured by value in each lambda.
    const auto on = [this](auto handler) { return [this, handler] { guarded([this, handler] { (this->*handler)(); }); }; };
    connect(goBack, &QAction::triggered, this, on(&TForm6::goBackClick));
    connect(goForward, &QAction::triggered, this, on(&TForm6::goForwardClick));
    connect(MenuItem1, &QAction::triggered, this, on(&TForm6::MenuItem1Click));
    connect(searchBtn, &QPushButton::clicked, this, on(&TForm6::searchBtnClick));
    connect(opBrowser, &QPushButton::clicked, this, on(&TForm6::opBrowserClick));
    connect(translator, &QToolButton::clicked, this, on(&TForm6::translatorClick));
    // The link reaches the helper exactly as the page wrote it.
    connect(HtmlViewer1, &HtmlView::linkClicked, this,
            [this](const QString& link) { guarded([&] { HtmlViewer1HotSpotClick(link); }); });
    // The requested point is in viewport coordinates, so the menu is mapped from the viewport to
    // the screen.
    connect(HtmlViewer1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { BrowserMenu_B->popup(HtmlViewer1->viewport()->mapToGlobal(at)); });
    // Both filters are needed: Ctrl+C in the viewer and Enter in the search field are handled in
    // eventFilter before the widgets see them.
    HtmlViewer1->installEventFilter(this);
    searchField->installEventFilter(this);

    installWindowHelp(this);
}

TForm6::~TForm6()
{
    // The helper goes first: it leaves the viewer's image source empty.
    viewHelper_.reset();
    if (Form6 == this)
        Form6 = nullptr;
}

void TForm6::showPage(const QString& url)
{
    viewHelper_->loadPage(url, true);
}

void TForm6::goBackClick()
{
    viewHelper_->goBack();
}

void TForm6::goForwardClick()
{
    viewHelper_->goForward();
}

void TForm6::MenuItem1Click()
{
    // Reload passes the helper's current URL back with false as the second argument; every other
    // load in this window passes true.
    viewHelper_->loadPage(viewHelper_->currentUrl(), false);
}

void TForm6::searchBtnClick()
{
    // Not a page for the viewer: the helper hands it to the default browser.
    viewHelper_->loadPage(helpSearchUrl(host_.helpSite(), searchField->text()), true);
}

void TForm6::opBrowserClick()
{
    // Nothing opens while the helper has no current URL.
    const QString current = viewHelper_->currentUrl();
    if (!current.isEmpty())
        platform::desktop().openUrl(QUrl(browserPageUrl(current), QUrl::TolerantMode));
}

void TForm6::translatorClick()
{
    // The translated address is built from the current page, both help sites, the host's language
    // and the proxy domain, then opened by the desktop in tolerant parsing mode.
    platform::desktop().openUrl(QUrl(translatedPageUrl(viewHelper_->currentUrl(), host_.helpSite(), host_.saasHelpSite(),
                                                       host_.trLanguage(), QString::fromUtf16(kTranslationProxyDomain)),
                                     QUrl::TolerantMode));
}

void TForm6::HtmlViewer1HotSpotClick(const QString& link)
{
    viewHelper_->hotSpotClick(link);
}

bool TForm6::HtmlViewer1KeyDown(QKeyEvent* event)
{
    // Only Ctrl+C is taken: the window closes, then the viewer copies its selection; any other key
    // returns false and reaches the viewer.
    if (event->key() != Qt::Key_C || !(event->modifiers() & Qt::ControlModifier))
        return false;
    close();
    HtmlViewer1->copy();
    return true;
}

bool TForm6::searchFieldKeyDown(QKeyEvent* event)
{
    // Return and keypad Enter both start the search.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    searchBtnClick();
    return true;
}

bool TForm6::eventFilter(QObject* watched, QEvent* event)
{
    // consumed starts false, so the key passes on to the widget unless its handler returns true.
    if (event->type() == QEvent::KeyPress && (watched == HtmlViewer1 || watched == searchField)) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool consumed = false;
        guarded([&] { consumed = watched == HtmlViewer1 ? HtmlViewer1KeyDown(key) : searchFieldKeyDown(key); });
        return consumed;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm6::closeEvent(QCloseEvent* event)
{
    // The close is always accepted, and the main window is then repainted through the host.
    event->accept();
    guarded([this] { host_.repaintMainWindow(); });
}

TForm6& helpViewerWindow(HelpViewerHost& host, QWidget* owner)
{
    // The first call makes the window, whose constructor sets Form6; later calls return that same
    // window until it is destroyed.
    if (!Form6)
        new TForm6(host, owner);
    return *Form6;
}
