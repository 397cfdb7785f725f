#include "tools/TcaptureFrm.h"

#include "core/AppException.h"
#include "core/MainThreadGate.h"
#include "widgets/NamedComponent.h"
#include "core/SecretClipboard.h"
#include "core/TextTrim.h"
#include "platform/Paths.h"
#include "tools/CaptureHost.h"
#include "tools/ClipboardListener.h"
#include "tools/KanbanCards.h"
#include "tools/ToolsContext.h"
#include "widgets/WindowHelp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

TcaptureFrm* captureFrm = nullptr;

namespace {

// What the list shows of a capture: its beginning, on one line. A line of megabytes would be
// measured and elided at every layout and paint of the list.
constexpr qsizetype listLineLength = 300;

// The content field wraps its lines; a line without blanks costs the wrapping time that grows with
// the square of its length (a 20,000-character one takes a fifth of a second), so a capture with a
// longer line, or a long one altogether, is shown in part.
constexpr qsizetype longestLineShown = 10000;
constexpr qsizetype longestCaptureShown = 100000;
constexpr qsizetype partShown = 10000;

// The text up to `length` characters, not splitting a character that takes two.
QString beginning(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

// The list shows each capture on one line; the item keeps the capture itself.
QListWidgetItem* captureItem(const QString& capture)
{
    const QString shown = beginning(capture, listLineLength);
    QString line = QString(shown).replace(QLatin1Char('\n'), QStringLiteral(" \u21B5 "));
    if (shown.size() < capture.size())
        line += QStringLiteral(" \u2026");
    auto* item = new QListWidgetItem(line);
    item->setData(Qt::UserRole, capture);
    return item;
}

// Whether the content field can show the capture whole without keeping the member waiting.
bool showsWhole(const QString& capture)
{
    if (capture.size() <= longestLineShown)
        return true;
    if (capture.size() > longestCaptureShown)
        return false;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= capture.size(); ++i) {
        if (i < capture.size() && capture.at(i) != QLatin1Char('\n') && capture.at(i) != QLatin1Char('\r'))
            continue;
        if (i - lineStart > longestLineShown)
            return false;
        lineStart = i + 1;
    }
    return true;
}

// Sets a flag for the length of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

} // namespace

TcaptureFrm::TcaptureFrm(CaptureHost& host, QWidget* parent)
    : DockedWindow([&host] { return host.mainWindowHeight(); }, parent), host_(host), store_(platform::Paths::besideExe(QStringLiteral("captures.txt")))
{
    captureFrm = this;
    build();
    wire();
    isPaused->setChecked(host_.tools().settings().pauseCapture);
    for (const QString& capture : store_.load())
        capListBox->addItem(captureItem(capture));
}

TcaptureFrm::~TcaptureFrm()
{
    delete clipboardListener;
    clipboardListener = nullptr;
    save();
    if (captureFrm == this)
        captureFrm = nullptr;
}

void TcaptureFrm::build()
{
    setObjectName(QStringLiteral("captureFrm"));
    setWindowTitle(QStringLiteral("Captures!"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowContextHelpButtonHint);
    setMinimumHeight(440);
    resize(330, 560);

    auto* column = new QVBoxLayout(this);
    splitter = makeNamed<QSplitter>("Splitter1", Qt::Vertical, this);
    column->addWidget(splitter, 1);

    auto* upper = new QWidget(splitter);
    auto* upperColumn = new QVBoxLayout(upper);
    upperColumn->setContentsMargins(0, 0, 0, 0);
    auto* groupRow = new QHBoxLayout;
    KanGroups = makeNamed<QComboBox>("KanGroups", upper);
    KanGroups->setToolTip(QStringLiteral("Kanban Group"));
    colnum = makeNamed<QComboBox>("colnum", upper);
    colnum->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    colnum->setCurrentIndex(0);
    colnum->setToolTip(QStringLiteral("Kanban column number"));
    groupRow->addWidget(KanGroups, 1);
    groupRow->addWidget(colnum);
    upperColumn->addLayout(groupRow);
    capListBox = makeNamed<QListWidget>("capListBox", upper);
    capListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Every capture takes one line: the list lays out ten thousand of them without measuring each.
    capListBox->setUniformItemSizes(true);
    capListBox->setToolTip(QStringLiteral("Captured text"));
    upperColumn->addWidget(capListBox, 1);

    auto* lower = new QWidget(splitter);
    auto* lowerColumn = new QVBoxLayout(lower);
    lowerColumn->setContentsMargins(0, 0, 0, 0);
    Label1 = makeNamed<QLabel>("Label1", QStringLiteral("Title:"), lower);
    titleEdit = makeNamed<QLineEdit>("titleEdit", lower);
    titleEdit->setMaxLength(50);
    titleEdit->setToolTip(QStringLiteral("New Card Title"));
    Label1->setBuddy(titleEdit);
    capMemo = makeNamed<QPlainTextEdit>("capMemo", lower);
    capMemo->setToolTip(QStringLiteral("New Card Content"));
    capMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    capMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lowerColumn->addWidget(Label1);
    lowerColumn->addWidget(titleEdit);
    lowerColumn->addWidget(capMemo, 1);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    auto* buttons = new QHBoxLayout;
    helpButton = makeNamed<QToolButton>("helpButton", this);
    isPaused = makeNamed<QCheckBox>("isPaused", QStringLiteral("Pause"), this);
    isPaused->setToolTip(QStringLiteral("Pause clipboard capture"));
    deleteButton = makeNamed<QPushButton>("deleteButton", QStringLiteral("Del"), this);
    deleteButton->setToolTip(QStringLiteral("Delete selected captured content"));
    deleteButton->setEnabled(false);
    capSubmit = makeNamed<QPushButton>("capSubmit", QStringLiteral("Create new card"), this);
    capSubmit->setToolTip(QStringLiteral("Create a new card (Login needed)"));
    capSubmit->setEnabled(false);
    buttons->addWidget(helpButton);
    buttons->addWidget(isPaused);
    buttons->addWidget(deleteButton);
    buttons->addStretch(1);
    buttons->addWidget(capSubmit);
    column->addLayout(buttons);
}

void TcaptureFrm::wire()
{
    clipboardListener = new TClipboardListener(this);
    clipboardListener->OnClipboardChange = [this](QObject*) { clipboardChanged(); };

    connect(capListBox, &QListWidget::itemClicked, this, [this] { guarded([this] { capListBoxClick(); }); });
    // Moving through the list with the keys shows each capture as a click does.
    connect(capListBox, &QListWidget::currentRowChanged, this, [this] {
        guarded([this] {
            if (!movingCurrent_)
                capListBoxClick();
            capListBoxSelectionChange();
        });
    });
    connect(capListBox, &QListWidget::itemSelectionChanged, this,
            [this] { guarded([this] { capListBoxSelectionChange(); }); });
    connect(capMemo, &QPlainTextEdit::textChanged, this, [this] { guarded([this] { capMemoChange(); }); });
    connect(titleEdit, &QLineEdit::textChanged, this, [this] { guarded([this] { capMemoChange(); }); });
    connect(KanGroups, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { capMemoChange(); }); });
    connect(capSubmit, &QPushButton::clicked, this, [this] { guarded([this] { capSubmitClick(); }); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { guarded([this] { deleteButtonClick(); }); });
    capListBox->installEventFilter(this);
    installWindowHelp(this, helpButton, QStringLiteral("hashtagcapture"));
}

bool TcaptureFrm::addCapture(const QString& text)
{
    const QString capture = trimCtl(text);
    // The file of captures is no place for a manager key, whichever program copied it.
    if (capture.isEmpty() || isManagerKeyText(capture) || isCaptured(captures(), capture))
        return false;
    capListBox->addItem(captureItem(capture));
    {
        const FlagScope moving(movingCurrent_);
        capListBox->setCurrentRow(capListBox->count() - 1, QItemSelectionModel::ClearAndSelect);
    }
    save();
    return true;
}

void TcaptureFrm::setKanbanGroups(const QList<KanbanGroup>& groups)
{
    KanGroups->clear();
    for (const KanbanGroup& group : groups) {
        KanGroups->addItem(group.name, group.id);
        KanGroups->setCurrentIndex(KanGroups->count() - 1);
    }
    capMemoChange();
}

void TcaptureFrm::clipboardChanged()
{
    if (isPaused->isChecked())
        return;
    // Taken now, kept while a service call waits: each text copied meanwhile still arrives, in order.
    const QString text = clipboardText();
    MainThreadGate::run([self = QPointer<TcaptureFrm>(this), text] {
        if (!self || !self->addCapture(text))
            return;
        self->host_.tools().setStatusText(QStringLiteral("Captured clipboard"));
        self->bringToFront();
    });
}

void TcaptureFrm::capListBoxClick()
{
    if (QListWidgetItem* item = capListBox->currentItem())
        showCapture(item->data(Qt::UserRole).toString());
}

void TcaptureFrm::showCapture(const QString& capture)
{
    if (showsWhole(capture)) {
        heldCapture_.clear();
        capMemo->setReadOnly(false);
        capMemo->setPlainText(capture);
        return;
    }
    // Held before the field changes: its change judges the card by the whole capture.
    heldCapture_ = capture;
    capMemo->setReadOnly(true);
    const QString part = beginning(capture, partShown);
    capMemo->setPlainText(part + QStringLiteral("\n\n[\u2026 %1 more characters, not shown here. The capture is kept "
                                                "whole and the card gets all of it.]")
                                     .arg(QLocale().toString(capture.size() - part.size())));
}

void TcaptureFrm::clearContent()
{
    heldCapture_.clear();
    capMemo->setReadOnly(false);
    capMemo->clear();
}

QString TcaptureFrm::cardContent() const
{
    return heldCapture_.isNull() ? capMemo->toPlainText() : heldCapture_;
}

void TcaptureFrm::capListBoxSelectionChange()
{
    deleteButton->setEnabled(capListBox->currentRow() >= 0);
}

void TcaptureFrm::capMemoChange()
{
    capSubmit->setEnabled(cardReady(cardContent(), titleEdit->text(), KanGroups->currentText()));
}

void TcaptureFrm::capSubmitClick()
{
    if (KanGroups->currentIndex() < 0)
        return;
    KanbanCards(host_.tools())
        .create({KanGroups->currentData().toString(), titleEdit->text(), cardContent(), colnum->currentIndex() + 1});
}

void TcaptureFrm::deleteButtonClick()
{
    const FlagScope moving(movingCurrent_);
    // The list's position stays where it was, whatever the removals do to the current item.
    const int position = capListBox->currentRow();
    bool removed = false;
    for (int row = capListBox->count() - 1; row >= 0; --row) {
        if (!capListBox->item(row)->isSelected())
            continue;
        delete capListBox->takeItem(row);
        clearContent();
        removed = true;
    }
    if (removed)
        save();
    if (capListBox->count() == 0 || position < 0)
        return;
    capListBox->setCurrentRow(position < capListBox->count() ? position : capListBox->count() - 1,
                             QItemSelectionModel::ClearAndSelect);
    showCapture(capListBox->currentItem()->data(Qt::UserRole).toString());
}

QStringList TcaptureFrm::captures() const
{
    QStringList texts;
    texts.reserve(capListBox->count());
    for (int row = 0; row < capListBox->count(); ++row)
        texts.append(capListBox->item(row)->data(Qt::UserRole).toString());
    return texts;
}

void TcaptureFrm::save()
{
    store_.save(captures());
}

bool TcaptureFrm::eventFilter(QObject* watched, QEvent* event)
{
    // Delete acts on the captures only while the list has the focus: in the title or the content it
    // deletes a character, as the member means there.
    if (watched == capListBox && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && capListBox->currentRow() >= 0) {
        guarded([this] { deleteButtonClick(); });
        return true;
    }
    return DockedWindow::eventFilter(watched, event);
}
