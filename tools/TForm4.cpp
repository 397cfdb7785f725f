/*
 * Builds and runs the shortcut launcher: a one-column list of desktop shortcuts, an arguments
 * field, an at-folder box and a Launch button. loadShortcuts fills rows_ from listShortcuts and
 * tags each list item with its index into rows_. launchBtnClick reads that index back to start the
 * chosen shortcut through the platform layer. Settings and the Work page's folder come from the
 * LauncherHost, and the global Form4 points at the live window.
 */
#include "tools/TForm4.h"

#include "core/AppException.h"
#include "core/Dialogs.h"
#include "widgets/NamedComponent.h"
#include "widgets/TranslateControls.h"
#include "core/Translations.h"
#include "widgets/EnterKey.h"
#include "tools/LauncherHost.h"
#include "tools/ToolsContext.h"
#include "widgets/WindowHelp.h"

#include <QCheckBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TForm4* Form4 = nullptr;

namespace {

// The entry's own icon (a theme name or a file), else the one the system shows for the target.
QIcon iconOf(const platform::DesktopShortcut& shortcut, const QFileIconProvider& provider)
{
    // An absolute icon name is loaded as a file, any other as a theme name; a null result, like an
    // empty name, falls back to the provider's icon for the target.
    if (!shortcut.iconName.isEmpty()) {
        const QIcon icon = QDir::isAbsolutePath(shortcut.iconName) ? QIcon(shortcut.iconName)
                                                                    : QIcon::fromTheme(shortcut.iconName);
        if (!icon.isNull())
            return icon;
    }
    return provider.icon(QFileInfo(shortcut.target));
}

} // namespace

// The docked window gets a callback rather than a number, so each call reads the host's current
// height.
TForm4::TForm4(LauncherHost& host, QWidget* parent)
    : DockedWindow([&host] { return host.mainWindowHeight(); }, parent), host_(host)
{
    Form4 = this;
    build();
    translateControls(this, {});
}

TForm4::~TForm4()
{
    // The global is cleared only while it still points here, so destroying an older window cannot
    // forget a newer one.
    if (Form4 == this)
        Form4 = nullptr;
}

void TForm4::build()
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Launch Desktop App"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowContextHelpButtonHint);
    setMinimumWidth(355);
    resize(380, 560);

    auto* column = new QVBoxLayout(this);
    ListBox1 = makeNamed<QTreeWidget>("ListBox1", this);
    ListBox1->setColumnCount(1);
    ListBox1->setHeaderLabels({QStringLiteral("Shortcut")});
    ListBox1->header()->resizeSection(0, 350);
    ListBox1->setRootIsDecorated(false);
    ListBox1->setSortingEnabled(false);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setIconSize(QSize(16, 16));
    ListBox1->setToolTip(QStringLiteral("List of shortcuts as seen your desktop"));
    column->addWidget(ListBox1, 1);

    auto* argsRow = new QHBoxLayout;
    dLabel1 = makeNamed<QLabel>("dLabel1", QStringLiteral("Args:"), this);
    args = makeNamed<QLineEdit>("args", this);
    args->setToolTip(QStringLiteral("Argument sent to the applicaiton being launched (Default = Selected filename)"));
    dLabel1->setBuddy(args);
    argsRow->addWidget(dLabel1);
    argsRow->addWidget(args, 1);
    column->addLayout(argsRow);

    auto* buttons = new QHBoxLayout;
    helpButton = makeNamed<QToolButton>("helpButton", this);
    atFolder = makeNamed<QCheckBox>("atFolder", QStringLiteral("At folder"), this);
    atFolder->setToolTip(QStringLiteral("If checked, then the application would be launched from the current folder"));
    launchBtn = makeNamed<QPushButton>("launchBtn", QStringLiteral("Launch"), this);
    launchBtn->setToolTip(QStringLiteral("This will launch the selected application (with the arguments, if given)"));
    buttons->addWidget(helpButton);
    buttons->addWidget(atFolder);
    buttons->addStretch(1);
    buttons->addWidget(launchBtn);
    column->addLayout(buttons);

    connect(launchBtn, &QPushButton::clicked, this, [this] { guarded([this] { launchBtnClick(); }); });
    // The window sees every key before its controls: Enter launches wherever the focus is.
    for (QWidget* control : std::initializer_list<QWidget*>{ListBox1, args, atFolder, launchBtn, helpButton})
        control->installEventFilter(this);
    installWindowHelp(this, helpButton, QStringLiteral("shortcutlaunch"));
}

void TForm4::loadShortcuts()
{
    // A filled list returns at once; an empty result leaves the list empty, so the next call reads
    // the desktops again.
    if (ListBox1->topLevelItemCount() > 0)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every way out, an exception from the platform calls
    // included.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    ListBox1->clear();
    rows_ = listShortcuts(platform::desktopFolders(), host_.tools().settings().launchOnlyExe);
    const QFileIconProvider icons;
    // Painting is off while the items are added and back on after the loop.
    ListBox1->setUpdatesEnabled(false);
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        auto* item = new QTreeWidgetItem(ListBox1, {rows_.at(i).caption});
        item->setIcon(0, iconOf(rows_.at(i).shortcut, icons));
        // The index, not the caption, links an item to its row, since different targets can share
        // a caption.
        item->setData(0, Qt::UserRole, int(i));
    }
    ListBox1->setUpdatesEnabled(true);
}

void TForm4::setArguments(const QString& text)
{
    args->setText(text);
    args->selectAll();
}

void TForm4::launchBtnClick()
{
    const QList<QTreeWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty()) {
        dialogs().messageBox(DlgIcon::None, appTitle(), ::tr(QStringLiteral("msg061")), {DlgButton::Ok});
        return;
    }
    // The item's UserRole index picks the row; rows_ and the list are only filled together in
    // loadShortcuts.
    const ShortcutRow& row = rows_.at(selected.first()->data(0, Qt::UserRole).toInt());
    const QString folder = atFolder->isChecked() ? host_.tools().treeFolder() : QString();
    // As the desktop does, a program that does not start is not reported.
    platform::launchShortcut(row.shortcut, args->text(), folder);
}

void TForm4::argsClick()
{
    args->selectAll();
}

// Enter in any filtered control is consumed and launches; a mouse release on args selects its
// whole text, then still passes to the base filter.
bool TForm4::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnterKey(event)) {
        guarded([this] { launchBtnClick(); });
        return true;
    }
    if (watched == args && event->type() == QEvent::MouseButtonRelease)
        guarded([this] { argsClick(); });
    return DockedWindow::eventFilter(watched, event);
}
