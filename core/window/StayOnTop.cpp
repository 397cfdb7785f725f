#include "core/window/StayOnTop.h"

#include "core/Dialogs.h"
#include "core/TextFile.h"
#include "platform/Paths.h"
#include "widgets/WindowHelp.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>
#include <memory>

QString savedHelpTopic;
TstayOnTop* stayOnTop = nullptr;

namespace {
constexpr int kMargin = 15;      // around the memo
constexpr int kPanelHeight = 48; // the OK button's panel
constexpr int kMinMemoHeight = 60;

// Lines of a text file beside the executable; empty when it is missing.
QStringList readLines(const QString& path)
{
    QString text = readTextFile(path).value_or(QString());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Height of the window's title bar and borders.
int frameHeight(QWidget& window)
{
    (void)window.winId(); // a created window knows its frame on most platforms
    int frame = window.frameGeometry().height() - window.height();
    // An X11 window manager tells the frame only once the window was mapped: until then the
    // parent's frame, or a title bar's height, stands in for it.
    const QWidget* over = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    if (frame <= 0 && over && over->isVisible())
        frame = over->frameGeometry().height() - over->height();
    if (frame <= 0)
        frame = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window) + 8;
    return frame;
}
} // namespace

TstayOnTop::TstayOnTop(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("stayOnTop"));

    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setAcceptRichText(false);
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    // Like an edit control: words wrap at blanks, a word wider than the memo breaks anywhere.
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Button1 = new QPushButton(QStringLiteral("OK"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(kMargin, 0, kMargin, 0);
    row->addStretch();
    row->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, &TstayOnTop::Button1Click);

    extraHelp = readLines(platform::Paths::besideExe(QStringLiteral("extrahelp.txt")));
    fitText(QString());
    installWindowHelp(this);
    stayOnTop = this;
}

TstayOnTop::~TstayOnTop()
{
    if (stayOnTop == this)
        stayOnTop = nullptr;
}

void TstayOnTop::fitText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setPlainText(shown);

    QScreen* screen = QGuiApplication::primaryScreen();
    const int clientWidth = screen->geometry().width() / 3 + 20;
    const int memoWidth = clientWidth - 2 * kMargin;

    // Measured at the width the memo really gets, with the memo's own layout, so that what is
    // measured is what is drawn. A final line feed gets a blank so the empty last line counts.
    QString measured = Memo1->toPlainText();
    if (measured.endsWith(QLatin1Char('\n')))
        measured += QLatin1Char(' ');
    const std::unique_ptr<QTextDocument> probe(Memo1->document()->clone());
    probe->setPlainText(measured);
    probe->setTextWidth(memoWidth);
    int memoHeight = std::max(kMinMemoHeight, static_cast<int>(std::ceil(probe->size().height())) + 8);

    // A long text must not push the OK button off the screen: the window keeps to the available
    // height and the memo scrolls instead.
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* target = over && over->screen() ? over->screen() : screen;
    const int chrome = kPanelHeight + 20 + 4 + frameHeight(*this);
    const int maxMemoHeight = std::max(kMinMemoHeight, target->availableGeometry().height() - chrome);
    if (memoHeight > maxMemoHeight) {
        memoHeight = maxMemoHeight;
        Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }

    const int clientHeight = memoHeight + kPanelHeight + 20 + 4;
    setFixedSize(clientWidth, clientHeight);
    Memo1->setGeometry(kMargin, kMargin, memoWidth, memoHeight);
    Panel1->setGeometry(0, clientHeight - kPanelHeight, clientWidth, kPanelHeight);
}

void TstayOnTop::showMessage(const QString& text)
{
    // Asked from an event handled during the modal wait: queue it, the running call shows it next.
    if (showing_) {
        queued_.append(text);
        return;
    }
    showing_ = true;
    struct Reset {
        TstayOnTop* window;
        ~Reset() { window->showing_ = false; }
    } reset{this};

    QString next = text;
    for (;;) {
        fitText(next);
        exec();
        restoreHelpTopic();
        if (queued_.isEmpty())
            break;
        next = queued_.takeFirst();
    }
}

bool TstayOnTop::hasExtraHelp(const QString& key) const
{
    return !key.isEmpty() && extraHelp.join(QLatin1Char('\n')).contains(key, Qt::CaseSensitive);
}

void TstayOnTop::Button1Click()
{
    close();
}

void TstayOnTop::showEvent(QShowEvent* event)
{
    setWindowTitle(appTitle());
    QDialog::showEvent(event); // centres over the parent window (or the screen) and keeps it on screen
}
