#pragma once
// A help wiki for the tools tests: the fake service at the root of 127.0.0.1:<port>, so that its
// pages ("<page>?do=export_xhtml") and images ("img/<name>") are addresses of one site.
#include "tests/support/FakeService.h"

#include <QBuffer>
#include <QImage>

class HelpSite {
public:
    HelpSite() : server_(QStringLiteral("/")) {}

    [[nodiscard]] bool isListening() const { return server_.isListening(); }
    // "http://127.0.0.1:<port>": the site, as a page helper's base.
    [[nodiscard]] QString site() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.port()); }
    // The address of a page in its export form.
    [[nodiscard]] QString page(const QString& name) const { return site() + QLatin1Char('/') + name + QStringLiteral("?do=export_xhtml"); }

    void servePage(const QString& name, const QString& html) { server_.setDefault(name, FakeReply::text(html)); }
    void serveImage(const QString& path, const QByteArray& bytes) { server_.setDefault(path, FakeReply::bytes(bytes)); }
    void serve(const QString& path, const FakeReply& reply) { server_.setDefault(path, reply); }
    [[nodiscard]] int hits(const QString& path) const { return server_.requestCount(path); }
    [[nodiscard]] FakeService& server() { return server_; }

    // A PNG of the size given, in one colour.
    [[nodiscard]] static QByteArray png(QSize size, QColor colour = Qt::red)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

private:
    FakeService server_;
};
