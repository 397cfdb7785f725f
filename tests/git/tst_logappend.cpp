// The log takes an entry of any size: cut into pieces at line feeds, it holds exactly what one
// insertion of the whole entry would give. A script's output, logged in entries as it arrives, reads
// as the whole output logged at its end would.
#include "git/BatchLogLines.h"
#include "git/window/LogAppend.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTabWidget>
#include <QTest>

#include <private/qtextengine_p.h>

namespace {

// The log's pieces in kilobytes instead of megabytes: entries of a few pieces meet every edge the
// client's entries meet (pieces, paragraph groups of lines, line ends where pieces are cut) at a
// small part of the cost. A piece holds several paragraph groups of the lines below.
constexpr qsizetype piece = 8 * 1024;

} // namespace

class TestLogAppend : public QObject {
    Q_OBJECT

private slots:
    void pieces_data();
    void pieces();
    void largeEntryReachesTheLogWhole_data();
    void largeEntryReachesTheLogWhole();
    void oddLargeEntriesReadAsOneInsertion_data();
    void oddLargeEntriesReadAsOneInsertion();
    void logAtItsEndStaysThere_data();
    void logAtItsEndStaysThere();
    void hiddenLogLaysOutNothingUntilShown_data();
    void hiddenLogLaysOutNothingUntilShown();
    void outputLoggedAsItArrivesReadsAsTheWhole_data();
    void outputLoggedAsItArrivesReadsAsTheWhole();
};

void TestLogAppend::pieces_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("pieceSize");
    QTest::newRow("shorter than a piece") << QStringLiteral("a\nb") << 10;
    QTest::newRow("lines of odd texts") << QStringLiteral("\"quoted\"\nback\\slash\nnaïve ünïcode ✓\n\r\n\n\nlast") << 4;
    QTest::newRow("ends with a line feed") << QStringLiteral("one\ntwo\nthree\n") << 3;
    QTest::newRow("only line feeds") << QStringLiteral("\n\n\n\n\n\n") << 1;
    QTest::newRow("one long line") << QString(50, QLatin1Char('x')) << 8;
    QTest::newRow("long line, then short ones") << QString(30, QLatin1Char('y')) + QStringLiteral("\na\nb\nc") << 5;
    QTest::newRow("exactly a piece") << QStringLiteral("abcd\nefgh") << 4;
}

void TestLogAppend::pieces()
{
    QFETCH(QString, entry);
    QFETCH(int, pieceSize);
    const QList<QStringView> pieces = logPieces(entry, pieceSize);
    if (entry.size() < pieceSize) {
        QVERIFY(pieces.isEmpty());
        return;
    }
    QStringList texts;
    for (const QStringView piece : pieces)
        texts.append(piece.toString());
    // Each line feed where the entry was cut stands between two pieces.
    QCOMPARE(texts.join(QLatin1Char('\n')), entry);
    for (qsizetype i = 0; i + 1 < texts.size(); ++i)
        QVERIFY2(texts[i].size() >= pieceSize, qPrintable(texts[i]));
}

void TestLogAppend::largeEntryReachesTheLogWhole_data()
{
    QTest::addColumn<bool>("taken");   // the log gets the only copy of the entry (and frees it)
    QTest::addColumn<bool>("earlier"); // the log held a line before
    QTest::newRow("shared, after a line") << false << true;
    QTest::newRow("taken, after a line") << true << true;
    QTest::newRow("shared, into an empty log") << false << false;
    QTest::newRow("taken, into an empty log") << true << false;
}

void TestLogAppend::largeEntryReachesTheLogWhole()
{
    QFETCH(bool, taken);
    QFETCH(bool, earlier);
    // Several pieces' worth of lines of odd texts, with empty lines, a carriage return and a final
    // line feed; the log held lines before.
    QString entry;
    const QStringList lines{QStringLiteral("remote: Counting objects: 100% (5/5), done."), QString(),
                            QStringLiteral("\"quoted\" and back\\slash"), QStringLiteral("naïve ✓ ünïcode"),
                            QStringLiteral("carriage\r return")};
    while (entry.size() < 3 * piece)
        for (const QString& line : lines)
            entry += line + QLatin1Char('\n');
    QPlainTextEdit pieced;
    QPlainTextEdit whole;
    for (QPlainTextEdit* log : {&pieced, &whole}) {
        log->setUndoRedoEnabled(false);
        if (earlier)
            log->appendPlainText(QStringLiteral("earlier line"));
    }
    whole.appendPlainText(entry);
    if (taken) {
        QString only = entry;
        only.detach();
        appendLogEntry(pieced, std::move(only), piece);
    } else {
        appendLogEntry(pieced, entry, piece);
        // A text the caller still holds is read, never changed where it lies.
        QVERIFY(!entry.contains(QChar::LineSeparator));
    }
    QCOMPARE(pieced.toPlainText(), whole.toPlainText());
    // Its lines share paragraphs (a carriage return still starts one): far fewer than one a line,
    // none of more than about a hundred lines.
    QVERIFY2(pieced.blockCount() * 4 < whole.blockCount(), qPrintable(QString::number(pieced.blockCount())));
    for (QTextBlock block = pieced.document()->firstBlock(); block.isValid(); block = block.next())
        QVERIFY(block.text().count(QChar::LineSeparator) < 128);
    // And a short entry after it is a line of its own, as ever.
    appendLogEntry(pieced, QStringLiteral("next"), piece);
    QCOMPARE(pieced.document()->lastBlock().text(), QStringLiteral("next"));
}

void TestLogAppend::oddLargeEntriesReadAsOneInsertion_data()
{
    QTest::addColumn<QString>("line");  // repeated to more than a piece
    QTest::addColumn<QString>("tail");  // what the entry ends with
    const QString crlf = QStringLiteral("remote: Counting objects: 100% (5/5), done.\r\n");
    QTest::newRow("CR LF line ends") << crlf << QString();
    QTest::newRow("lone carriage returns") << QStringLiteral("progress 10%\rprogress 20%\rdone\n") << QString();
    QTest::newRow("carriage return last") << QStringLiteral("line\n") << QStringLiteral("last\r");
    QTest::newRow("paragraph and line separators, frame marks")
        << QStringLiteral("a") + QChar::ParagraphSeparator + QStringLiteral("b") + QChar::LineSeparator + QStringLiteral("c")
               + QChar(0xFDD0) + QStringLiteral("d") + QChar(0xFDD1) + QStringLiteral("\n")
        << QString();
    QTest::newRow("non-ASCII, no final line feed") << QStringLiteral("naïve ✓ ünïcode \"quoted\" back\\slash 😀\n")
                                                    << QStringLiteral("final line without a line feed");
    QTest::newRow("empty lines") << QStringLiteral("\n") << QStringLiteral("\n\n");
    QTest::newRow("a line longer than a piece") << QString(piece + piece / 2, QLatin1Char('x')) + QStringLiteral("ü\n")
                                                << QStringLiteral("short");
    QTest::newRow("mostly plain, one odd line") << QStringLiteral("plain line of output\n")
                                                << QStringLiteral("odd\r\nline\rend");
}

void TestLogAppend::oddLargeEntriesReadAsOneInsertion()
{
    QFETCH(QString, line);
    QFETCH(QString, tail);
    QString entry;
    while (entry.size() < 2 * piece + 17)
        entry += line;
    entry += tail;
    QPlainTextEdit pieced;
    QPlainTextEdit whole;
    for (QPlainTextEdit* log : {&pieced, &whole}) {
        log->setUndoRedoEnabled(false);
        log->appendPlainText(QStringLiteral("earlier line"));
    }
    whole.appendPlainText(entry);
    QString only = entry;
    only.detach();
    appendLogEntry(pieced, std::move(only), piece);
    QCOMPARE(pieced.toPlainText(), whole.toPlainText());
    // Nothing more is held than the text reads: a carriage return before a line feed goes, as ever.
    QCOMPARE(pieced.document()->characterCount(), whole.document()->characterCount());
    // However its lines end, no paragraph holds more than a group of them.
    for (QTextBlock block = pieced.document()->firstBlock(); block.isValid(); block = block.next())
        QVERIFY2(block.text().count(QChar::LineSeparator) < 128, qPrintable(QString::number(block.blockNumber())));
    appendLogEntry(pieced, QStringLiteral("next"), piece);
    whole.appendPlainText(QStringLiteral("next"));
    QCOMPARE(pieced.toPlainText(), whole.toPlainText());
}

void TestLogAppend::logAtItsEndStaysThere_data()
{
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("atEnd");
    QTest::newRow("large entry, at the end") << true << true;
    QTest::newRow("large entry, scrolled up") << true << false;
    QTest::newRow("line, at the end") << false << true;
    QTest::newRow("line, scrolled up") << false << false;
}

void TestLogAppend::logAtItsEndStaysThere()
{
    QFETCH(bool, large);
    QFETCH(bool, atEnd);
    QPlainTextEdit log;
    log.resize(400, 300);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    for (int i = 0; i < 200; ++i)
        log.appendPlainText(QStringLiteral("line %1").arg(i));
    QScrollBar* bar = log.verticalScrollBar();
    bar->setValue(atEnd ? bar->maximum() : 0);
    QString entry;
    while (entry.size() < (large ? 2 * piece : 10))
        entry += QStringLiteral("output line\n");
    appendLogEntry(log, entry, piece);
    QVERIFY(bar->maximum() > 0);
    if (atEnd)
        QCOMPARE(bar->value(), bar->maximum());
    else
        QCOMPARE(bar->value(), 0);
}

void TestLogAppend::hiddenLogLaysOutNothingUntilShown_data()
{
    QTest::addColumn<bool>("large"); // one entry of many lines, or many lines one by one
    QTest::addColumn<bool>("atEnd"); // the log stood at its end when it was hidden
    QTest::newRow("lines, at the end") << false << true;
    QTest::newRow("lines, scrolled up") << false << false;
    QTest::newRow("large entry, at the end") << true << true;
    QTest::newRow("large entry, scrolled up") << true << false;
}

void TestLogAppend::hiddenLogLaysOutNothingUntilShown()
{
    QFETCH(bool, large);
    QFETCH(bool, atEnd);
    // Two logs on pages of their own, as the Log page is, take the same entries while another page
    // is shown: one holds back its layout, the other is a plain one. Shown again, each reads and
    // stands as the other does.
    QTabWidget pages;
    pages.resize(500, 400);
    QPlainTextEdit* held = new QPlainTextEdit;
    QPlainTextEdit* plain = new QPlainTextEdit;
    for (QPlainTextEdit* log : {held, plain}) {
        log->setUndoRedoEnabled(false);
        pages.addTab(log, QString());
    }
    deferLayoutWhileHidden(*held);
    QWidget other;
    pages.addTab(&other, QString());
    pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));
    for (QPlainTextEdit* log : {held, plain}) {
        pages.setCurrentWidget(log);
        for (int i = 0; i < 100; ++i)
            appendLogEntry(*log, QStringLiteral("earlier %1").arg(i), piece);
        QScrollBar* bar = log->verticalScrollBar();
        bar->setValue(atEnd ? bar->maximum() : 0);
    }

    const QStringList lines{QStringLiteral("\"quoted\" and back\\slash"), QString(), QStringLiteral("naïve ✓"),
                            QStringLiteral("last")};
    QStringList entries;
    if (large) {
        // Several, one after the other, as a history's pieces come.
        QString entry;
        while (entry.size() < 2 * piece)
            entry += lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        for (int i = 0; i < 5; ++i)
            entries.append(entry + QString::number(i));
    } else {
        for (int i = 0; i < 200; ++i)
            entries.append(lines.at(i % lines.size()) + QString::number(i));
    }
    const int blocksBefore = held->document()->blockCount();
    pages.setCurrentWidget(&other);
    QVERIFY(!held->isVisible());
    for (QPlainTextEdit* log : {held, plain})
        for (const QString& entry : entries)
            appendLogEntry(*log, entry, piece);
    // Nothing of it laid out while hidden, nor shaped: a layout cleared of its lines keeps its
    // shaped text, which for a paragraph of many lines costs more than the text.
    for (QTextBlock block = held->document()->findBlockByNumber(blocksBefore); block.isValid(); block = block.next()) {
        QVERIFY2(block.layout()->lineCount() == 0, qPrintable(QString::number(block.blockNumber())));
        QVERIFY2(!block.layout()->engine()->layoutData, qPrintable(QString::number(block.blockNumber())));
    }
    QCOMPARE(held->toPlainText(), plain->toPlainText());

    for (QPlainTextEdit* log : {held, plain})
        pages.setCurrentWidget(log);
    pages.setCurrentWidget(held);
    QScrollBar* heldBar = held->verticalScrollBar();
    QScrollBar* plainBar = plain->verticalScrollBar();
    QCOMPARE(heldBar->maximum(), plainBar->maximum());
    QCOMPARE(heldBar->value(), plainBar->value());
    QCOMPARE(held->textCursor().position(), plain->textCursor().position());
    // Shown, it lays out new lines and follows them as ever.
    appendLogEntry(*held, QStringLiteral("after"), piece);
    QVERIFY(held->document()->lastBlock().layout()->lineCount() > 0);
    pages.setCurrentWidget(plain);
    appendLogEntry(*plain, QStringLiteral("after"), piece);
    QCOMPARE(heldBar->value(), plainBar->value());
    QCOMPARE(held->toPlainText(), plain->toPlainText());
}

void TestLogAppend::outputLoggedAsItArrivesReadsAsTheWhole_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("nothing") << QString();
    QTest::newRow("one line feed") << QStringLiteral("\n");
    QTest::newRow("empty lines") << QStringLiteral("\n\n\n");
    QTest::newRow("no final line feed") << QStringLiteral("a\nb");
    QTest::newRow("final line feed") << QStringLiteral("a\nb\n");
    QTest::newRow("Windows line ends") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("Windows line ends, none last") << QStringLiteral("a\r\nb");
    QTest::newRow("carriage return last") << QStringLiteral("a\nb\r");
    QTest::newRow("progress over carriage returns") << QStringLiteral("Receiving 10%\rReceiving 20%\rdone.\n");
    QTest::newRow("two carriage returns, a line feed") << QStringLiteral("x\r\r\ny\n");
    QTest::newRow("line feed, carriage return") << QStringLiteral("x\n\ry\n\r");
    QTest::newRow("only carriage returns") << QStringLiteral("\r\r\n\r");
    QTest::newRow("odd texts") << QStringLiteral("fatal: \"q\" back\\slash\nnaïve ✓ 😀\n");
    QTest::newRow("separators and frame marks")
        << QStringLiteral("a") + QChar::ParagraphSeparator + QStringLiteral("b\n") + QChar::LineSeparator
               + QChar(0xFDD0) + QStringLiteral("c\r\n");
}

void TestLogAppend::outputLoggedAsItArrivesReadsAsTheWhole()
{
    QFETCH(QString, output);
    const QString dateLine = QStringLiteral("4/5/24 10:11:12 AM");
    // At its end, as one entry: the date and time line, then the output without its last line feed.
    QPlainTextEdit whole;
    whole.setUndoRedoEnabled(false);
    whole.appendPlainText(QStringLiteral("earlier line"));
    whole.appendPlainText(dateLine);
    QString entry = output;
    if (entry.endsWith(QLatin1Char('\n')))
        entry.chop(1);
    appendLogEntry(whole, entry);

    // As it arrives: in three parts cut anywhere, each part's complete lines logged as they come
    // (or, when the log is busy, those of all parts in one entry), the rest when the output ends.
    // Small pieces put the lines of an entry into paragraph groups as a large entry's are.
    for (const qsizetype pieceSize : {qsizetype(2), logPieceChars}) {
        for (const bool joined : {false, true}) {
            for (qsizetype first = 0; first <= output.size(); ++first) {
                for (qsizetype second = first; second <= output.size(); ++second) {
                    const QString description = QStringLiteral("cut at %1 and %2, %3, pieces of %4")
                                                    .arg(first)
                                                    .arg(second)
                                                    .arg(joined ? QStringLiteral("joined") : QStringLiteral("one by one"))
                                                    .arg(pieceSize);
                    QPlainTextEdit streamed;
                    streamed.setUndoRedoEnabled(false);
                    streamed.appendPlainText(QStringLiteral("earlier line"));
                    streamed.appendPlainText(dateLine);
                    const auto log = [&](QStringView lines) {
                        QString taken = lines.toString();
                        taken.truncate(BatchLogLines::entrySize(taken));
                        appendLogEntry(streamed, std::move(taken), pieceSize);
                    };
                    BatchLogLines lines;
                    QString waiting;
                    for (const qsizetype end : {first, second, output.size()}) {
                        if (const std::optional<QStringView> complete = lines.completed(QStringView(output).first(end))) {
                            if (joined)
                                waiting += *complete;
                            else
                                log(*complete);
                        }
                    }
                    if (!waiting.isEmpty())
                        log(waiting);
                    if (const std::optional<QStringView> rest = lines.rest(output))
                        appendLogEntry(streamed, rest->toString(), pieceSize);
                    QVERIFY2(streamed.toPlainText() == whole.toPlainText(),
                             qPrintable(description + QStringLiteral(": ") + streamed.toPlainText().toUtf8().toPercentEncoding()));
                    QVERIFY2(streamed.document()->characterCount() == whole.document()->characterCount(), qPrintable(description));
                }
            }
        }
    }
}

QTEST_MAIN(TestLogAppend)
#include "tst_logappend.moc"
