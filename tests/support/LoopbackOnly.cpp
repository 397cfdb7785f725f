#include "tests/support/LoopbackOnly.h"

#include <QHostAddress>
#include <QMutex>
#include <QNetworkProxyFactory>

struct LoopbackOnly::State {
    mutable QMutex mutex;
    QStringList heldBack;
    void note(const QString& entry)
    {
        const QMutexLocker lock(&mutex);
        heldBack.append(entry);
    }
};

namespace {

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// A proxy on the discard port, which nothing listens on here: the connection is refused.
class ClosedProxyFactory final : public QNetworkProxyFactory {
public:
    explicit ClosedProxyFactory(std::shared_ptr<LoopbackOnly::State> state) : state_(std::move(state)) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        if (isLoopback(query.peerHostName()))
            return {QNetworkProxy::NoProxy};
        state_->note(query.peerHostName());
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9)};
    }

private:
    std::shared_ptr<LoopbackOnly::State> state_;
};

class ClosedDesktop final : public platform::Desktop {
public:
    explicit ClosedDesktop(std::shared_ptr<LoopbackOnly::State> state) : state_(std::move(state)) {}
    bool openUrl(const QUrl& url) override { return note(QStringLiteral("open ") + url.toString()); }
    bool openFile(const QString& path) override { return note(QStringLiteral("open ") + path); }
    bool openWithChooser(const QString& path) override { return note(QStringLiteral("open with ") + path); }
    bool openTerminal(const QString& folder) override { return note(QStringLiteral("terminal ") + folder); }
    // Said yes, so that the file the client meant to open is noted by openFile.
    bool hasProgramFor(const QString&) override { return true; }

private:
    bool note(const QString& entry)
    {
        state_->note(entry);
        return false;
    }
    std::shared_ptr<LoopbackOnly::State> state_;
};

} // namespace

LoopbackOnly::LoopbackOnly() : state_(std::make_shared<State>()), desktop_(std::make_unique<ClosedDesktop>(state_))
{
    // The factory is owned by Qt from here on; setting another (or none) deletes it.
    QNetworkProxyFactory::setApplicationProxyFactory(new ClosedProxyFactory(state_));
    previousDesktop_ = platform::installDesktop(desktop_.get());
}

LoopbackOnly::~LoopbackOnly()
{
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
    platform::installDesktop(previousDesktop_);
}

QStringList LoopbackOnly::heldBack() const
{
    const QMutexLocker lock(&state_->mutex);
    return state_->heldBack;
}
