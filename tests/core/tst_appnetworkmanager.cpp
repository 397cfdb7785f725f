// The application's network managers close their connections, TLS ones too, while the application
// object is still there: otherwise Qt warns at every exit of the program and of each test.
#include "core/AppNetworkManager.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

constexpr char kChild[] = "--fetch-over-tls";

// The child process: one https request to a local server that answers no TLS, then a normal exit.
int fetchOverTls(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 2;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        });
    });
    QNetworkReply* reply = newAppNetworkManager()->get(
        QNetworkRequest(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(server.serverPort()))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    fprintf(stderr, "fetched: %d\n", int(reply->error()));
    return 0;
}

} // namespace

class TestAppNetworkManager : public QObject {
    Q_OBJECT

private slots:
    void exitIsQuietAfterATlsConnection();
};

void TestAppNetworkManager::exitIsQuietAfterATlsConnection()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChild)});
    QVERIFY(child.waitForFinished(30000));
    const QByteArray errors = child.readAllStandardError();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(errors.contains("fetched: "), errors.constData()); // the request was made and ended
    QVERIFY2(!errors.contains("invalid nullptr parameter"), errors.constData());
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], kChild) == 0)
        return fetchOverTls(argc, argv);
    QCoreApplication app(argc, argv);
    TestAppNetworkManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appnetworkmanager.moc"
