/*
 * Builds the global search window: a search field and button over a results list. doSearchClick
 * sends the text to GlobalSearch through the SearchHost's tools context and lists the hits.
 * resultsClick hands the selected hit's text back to GlobalSearch to open. A hidden window is
 * centred on the main window as it is shown again, and Form5 points at the live instance.
 */
#include "tools/TForm5.h"

#include "core/AppException.h"
#include "widgets/NamedComponent.h"
#include "core/TextTrim.h"
#include "widgets/TranslateControls.h"
#include "widgets/EnterKey.h"
#include "tools/GlobalSearch.h"
#include "tools/SearchHost.h"
#include "tools/ToolsContext.h"
#include "widgets/WindowHelp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TForm5* Form5 = nullptr;

TForm5::TForm5(SearchHost& host, QWidget* parent) : QWidget(parent, Qt::Window), host_(host)
{
    Form5 = this;
    build();
    translateControls(this, {});
}

TForm5::~TForm5()
{
    if (Form5 == this)
        Form5 = nullptr;
}

void TForm5::build()
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Global Search "));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowContextHelpButtonHint);
    resize(420, 360);

    auto* column = new QVBoxLayout(this);
    sLabel1 = makeNamed<QLabel>("sLabel1", QStringLiteral("Search for:"), this);
    column->addWidget(sLabel1);
    auto* searchRow = new QHBoxLayout;
    searchval = makeNamed<QLineEdit>("searchval", this);
    searchval->setToolTip(QStringLiteral("enter text that you want to search for"));
    sLabel1->setBuddy(searchval);
    doSearch = makeNamed<QToolButton>("doSearch", this);
    // The theme's find icon is used, with the style's standard icon as the fallback when the theme
    // has none.
    doSearch->setIcon(QIcon::fromTheme(QStringLiteral("edit-find"), style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    doSearch->setToolTip(QStringLiteral("Search for this in both file notes and Kanban cards"));
    searchRow->addWidget(searchval, 1);
    searchRow->addWidget(doSearch);
    column->addLayout(searchRow);
    sLabel2 = makeNamed<QLabel>("sLabel2", QStringLiteral("Results:"), this);
    column->addWidget(sLabel2);
    results = makeNamed<QListWidget>("results", this);
    results->setSelectionMode(QAbstractItemView::SingleSelection);
    results->setToolTip(QStringLiteral("Results of the search. Click to go there (if possible)"));
    column->addWidget(results, 1);
    auto* bottom = new QHBoxLayout;
    helpButton = makeNamed<QToolButton>("helpButton", this);
    bottom->addWidget(helpButton);
    bottom->addStretch(1);
    column->addLayout(bottom);

    connect(doSearch, &QToolButton::clicked, this, [this] { guarded([this] { doSearchClick(); }); });
    // itemClicked, not a selection change, so moving through the list with the keyboard opens
    // nothing.
    connect(results, &QListWidget::itemClicked, this, [this] { guarded([this] { resultsClick(); }); });
    // The window sees every key before its controls: Enter searches wherever the focus is.
    for (QWidget* control : std::initializer_list<QWidget*>{searchval, doSearch, results, helpButton})
        control->installEventFilter(this);
    installWindowHelp(this, helpButton, QStringLiteral("searchdlg"));
}

void TForm5::bringToFront()
{
    // Only a hidden window is re-centred; one already showing keeps the place the member gave it.
    if (!isVisible()) {
        (void)winId(); // the native window knows its frame before it is first shown
        // The whole frame is centred: a 420x390 frame on a main frame centred at (800,500) gets
        // its top-left at (591,306), since moveCenter halves width and height minus one.
        QRect frame = frameGeometry();
        frame.moveCenter(host_.mainWindowFrame().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void TForm5::doSearchClick()
{
    // The old hits are cleared first, so a blank search leaves an empty list.
    results->clear();
    const QString text = searchval->text();
    if (trimCtl(text).isEmpty())
        return;
    // Hidden while the service answers; after an error it stays hidden until a search succeeds.
    results->hide();
    // A missing result means the search failed, and the list stays hidden and empty; an empty list
    // of hits is still shown.
    const std::optional<QStringList> hits = GlobalSearch(host_.tools()).search(text);
    if (!hits)
        return;
    results->addItems(*hits);
    results->show();
}

void TForm5::resultsClick()
{
    const QList<QListWidgetItem*> selected = results->selectedItems();
    if (!selected.isEmpty())
        GlobalSearch(host_.tools()).open(selected.first()->text());
}

bool TForm5::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in any filtered control, the results list included, searches again rather than opening
    // a hit.
    if (isEnterKey(event)) {
        guarded([this] { doSearchClick(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
