// The clipboard listener: one call per change once a handler is set, none after it is gone; and
// what counts as clipboard text.
#include "tools/ClipboardListener.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <memory>

// Tests a clipboard listener and the free function clipboardText. Each Recorder sets the
// listener's OnClipboardChange handler to log the sender and the clipboard's current text. The
// tests then change the clipboard through QGuiApplication and wait, with QTRY_ macros, for the
// logged calls to arrive. init clears the clipboard before every test so that no earlier text
// carries over. The data-driven case builds QMimeData from format tags and compares what
// clipboardText returns.
class TestClipboardListener : public QObject {
    Q_OBJECT

private slots:
    void init();

    void callsOnlyOnceAHandlerIsSet();
    void everyChangeCallsEvenWithTheSameText();
    void destroyedListenerCallsNothing();
    void clipboardText_data();
    void clipboardText();

private:
    // A listener that records the clipboard's text at each call.
    struct Recorder {
        // Each Recorder owns its listener, and the handler captures the Recorder's this, so
        // dropping the Recorder drops the listener together with the handler that points at it.
        std::unique_ptr<TClipboardListener> listener = std::make_unique<TClipboardListener>();
        QStringList seen;
        QList<QObject*> senders;
        void listen()
        {
            // Until listen runs, no handler is set, so the change to "before" in
            // callsOnlyOnceAHandlerIsSet is expected to log nothing.
            listener->OnClipboardChange = [this](QObject* sender) {
                senders.append(sender);
                seen.append(QGuiApplication::clipboard()->text());
            };
        }
    };
};

void TestClipboardListener::init()
{
    QGuiApplication::clipboard()->clear();
}

void TestClipboardListener::callsOnlyOnceAHandlerIsSet()
{
    Recorder r;
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    r.listen();
    QGuiApplication::clipboard()->setText(QStringLiteral("after"));
    QTRY_COMPARE(r.seen, QStringList{QStringLiteral("after")});
    // A later change, once it arrived, shows that no call for the first one was on its way.
    QGuiApplication::clipboard()->setText(QStringLiteral("sentinel"));
    // Waiting for exactly two entries and then comparing the whole list shows that no late call
    // for "before" slipped in ahead of "sentinel".
    QTRY_COMPARE(r.seen.size(), 2);
    QCOMPARE(r.seen, (QStringList{QStringLiteral("after"), QStringLiteral("sentinel")}));
    // Both calls pass the listener object itself as the sender.
    QCOMPARE(r.senders, (QList<QObject*>{r.listener.get(), r.listener.get()}));
}

void TestClipboardListener::everyChangeCallsEvenWithTheSameText()
{
    Recorder r;
    r.listen();
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    // Setting the same text twice must still log two calls, so the listener must not skip a change
    // whose text is unchanged.
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    QTRY_COMPARE(r.seen, (QStringList{QStringLiteral("x"), QStringLiteral("x")}));
}

void TestClipboardListener::destroyedListenerCallsNothing()
{
    int goneCalls = 0;
    auto gone = std::make_unique<TClipboardListener>();
    gone->OnClipboardChange = [&goneCalls](QObject*) { ++goneCalls; };
    // The first listener is destroyed before the change. The second listener's single call proves
    // the change was delivered, which makes goneCalls staying at 0 meaningful.
    gone.reset();
    Recorder sentinel;
    sentinel.listen();
    QGuiApplication::clipboard()->setText(QStringLiteral("y"));
    QTRY_COMPARE(sentinel.seen.size(), 1);
    QCOMPARE(goneCalls, 0);
}

void TestClipboardListener::clipboardText_data()
{
    // Each tag adds one part to the mime data: plain text, a local file URL, or the
    // password-manager hint.
    QTest::addColumn<QStringList>("formats"); // "text", "urls", "secret"
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << QStringList{QStringLiteral("text")} << QStringLiteral("copied text");
    QTest::newRow("files alone are no text") << QStringList{QStringLiteral("urls")} << QString();
    QTest::newRow("files with a text of their own") << QStringList{QStringLiteral("urls"), QStringLiteral("text")}
                                                    << QStringLiteral("copied text");
    QTest::newRow("nothing") << QStringList{} << QString();
    QTest::newRow("a text marked secret") << QStringList{QStringLiteral("text"), QStringLiteral("secret")} << QString();
}

void TestClipboardListener::clipboardText()
{
    QFETCH(QStringList, formats);
    QFETCH(QString, expected);
    auto* data = new QMimeData;
    if (formats.contains(QLatin1String("urls")))
        data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a file.txt"))});
    if (formats.contains(QLatin1String("text")))
        data->setText(QStringLiteral("copied text"));
    if (formats.contains(QLatin1String("secret")))
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    // QClipboard::setMimeData takes ownership of data, so the test never deletes it.
    QGuiApplication::clipboard()->setMimeData(data);
    QCOMPARE(::clipboardText(), expected);
}

QTEST_MAIN(TestClipboardListener)
#include "tst_clipboardlistener.moc"
