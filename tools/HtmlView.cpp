#include "tools/HtmlView.h"

#include "core/AppException.h"

#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QThread>

#include <algorithm>
#include <future>
#include <system_error>
#include <vector>

namespace {

// Stands for an image that could not be had: found, so the document does not ask again while the
// page shows, and too small to be seen.
QImage noImage()
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Decoded on a few threads: a page may bring hundreds of images.
QList<QImage> decodeImages(const QList<std::optional<QByteArray>>& images)
{
    QList<QImage> decoded(images.size());
    QImage* out = decoded.data();
    const qsizetype workers = images.size() < 16 ? 1 : std::clamp(QThread::idealThreadCount(), 1, 4);
    const auto decodeEvery = [&images, out, workers](qsizetype first) {
        for (qsizetype i = first; i < images.size(); i += workers)
            if (images.at(i))
                out[i].loadFromData(*images.at(i));
    };
    std::vector<std::future<void>> helpers;
    for (qsizetype first = 1; first < workers; ++first) {
        try {
            helpers.push_back(std::async(std::launch::async, decodeEvery, first));
        } catch (const std::system_error&) {
            decodeEvery(first); // no thread to be had: decoded here
        }
    }
    decodeEvery(0);
    for (std::future<void>& helper : helpers)
        helper.wait();
    return decoded;
}

// A character reference in an attribute as the document reads it.
QString entity(QStringView name)
{
    if (name == u"amp")
        return QStringLiteral("&");
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X') ? name.mid(2).toUInt(&ok, 16)
                                                                                       : name.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF) {
            const char32_t character = code;
            return QString::fromUcs4(&character, 1);
        }
    }
    // The rarer names as the document's own reader knows them.
    return QTextDocumentFragment::fromHtml(QLatin1Char('&') + name.toString() + QLatin1Char(';')).toPlainText();
}

// The image sources the text of a page names, read off the text before the document is built from
// it, so that their fetching starts first. The document's own reading decides what is shown.
QStringList imageSourcesIn(const QString& html)
{
    static const QRegularExpression imgSrc(
        QStringLiteral(R"re(<img\b(?:[^>"']|"[^"]*"|'[^']*')*?\ssrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    // A match is given the tag alone: given the rest of the page, it would first check all of it.
    constexpr qsizetype maxTagLength = 4096;
    static const QRegularExpression reference(QStringLiteral("&(#?[0-9A-Za-z]+);"));
    QStringList sources;
    const QStringView text(html);
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        const QStringView tag = text.mid(at, maxTagLength);
        // An image in a comment is none.
        if (tag.startsWith(u"<!--")) {
            at = text.indexOf(u"-->", at + 4);
            if (at < 0)
                break;
            continue;
        }
        if (!tag.startsWith(u"<img", Qt::CaseInsensitive))
            continue;
        const QRegularExpressionMatch match =
            imgSrc.match(tag, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch())
            continue;
        QString source = match.captured(1) + match.captured(2) + match.captured(3);
        QString decoded;
        qsizetype copied = 0;
        for (auto it = reference.globalMatch(source); it.hasNext();) {
            const QRegularExpressionMatch ref = it.next();
            decoded += QStringView(source).mid(copied, ref.capturedStart() - copied);
            decoded += entity(ref.capturedView(1));
            copied = ref.capturedEnd();
        }
        decoded += QStringView(source).mid(copied);
        if (!decoded.isEmpty() && !decoded.startsWith(QLatin1String("data:"), Qt::CaseInsensitive) && !sources.contains(decoded))
            sources.append(decoded);
    }
    return sources;
}

template <class Visit>
void forEachFragment(const QTextDocument& page, Visit visit)
{
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid())
                visit(it.fragment());
}

} // namespace

HtmlView::HtmlView(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { guarded([&] { onAnchorClicked(url); }); });
}

void HtmlView::showHtml(const QString& html)
{
    // A document of its own, filled and given its images before it replaces the one on screen: the
    // page on screen keeps painting while images are fetched.
    const PageImages images = imageSource_ ? imageSource_(imageSourcesIn(html)) : PageImages();
    auto* page = new QTextDocument(this);
    page->setDefaultFont(document()->defaultFont());
    page->setDefaultStyleSheet(document()->defaultStyleSheet());
    page->setHtml(html);

    QStringList sources;
    forEachFragment(*page, [&sources](const QTextFragment& fragment) {
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat() && !sources.contains(format.toImageFormat().name()))
            sources.append(format.toImageFormat().name());
    });
    // The document decodes inline images itself.
    sources.removeIf([](const QString& source) { return source.startsWith(QLatin1String("data:"), Qt::CaseInsensitive); });
    const QList<QImage> decoded = decodeImages(images && !sources.isEmpty() ? images(sources) : QList<std::optional<QByteArray>>());
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const QImage image = decoded.value(i);
        // Under the name the document looks it up by: it has no base address of its own.
        page->addResource(QTextDocument::ImageResource, QUrl(sources.at(i)), image.isNull() ? noImage() : image);
    }
    colourVisitedLinks(*page);
    // Laid out once, at the width it is shown at: a document without one is first laid out unwrapped.
    page->setPageSize(document()->pageSize());
    // The text control frees only the document it made itself; the pages made here are freed here.
    const QPointer<QTextDocument> replaced = document();
    setDocument(page);
    if (replaced && replaced != page && replaced->parent() == this)
        delete replaced.data();
}

void HtmlView::markVisited(const QString& link)
{
    visited_.removeAll(link);
    visited_.append(link);
    while (visited_.size() > visitedLimit_)
        visited_.removeFirst();
    colourVisitedLinks(*document());
}

void HtmlView::setVisitedLimit(int limit)
{
    visitedLimit_ = std::max(0, limit);
    while (visited_.size() > visitedLimit_)
        visited_.removeFirst();
}

void HtmlView::scrollToAnchor(const QString& name)
{
    QTextBrowser::scrollToAnchor(name);
}

void HtmlView::colourVisitedLinks(QTextDocument& page) const
{
    if (visited_.isEmpty())
        return;
    QList<QPair<int, int>> ranges;
    forEachFragment(page, [this, &ranges](const QTextFragment& fragment) {
        const QTextCharFormat format = fragment.charFormat();
        if (format.isAnchor() && visited_.contains(format.anchorHref()))
            ranges.append({fragment.position(), fragment.length()});
    });
    QTextCharFormat visitedFormat;
    visitedFormat.setForeground(QColor(Qt::cyan));
    for (const auto& [position, length] : std::as_const(ranges)) {
        QTextCursor cursor(&page);
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(visitedFormat);
    }
}

void HtmlView::mouseReleaseEvent(QMouseEvent* event)
{
    // Taken before the base class reports the click: what the page wrote, not Qt's reading of it.
    clickedLink_ = anchorAt(event->position().toPoint());
    QTextBrowser::mouseReleaseEvent(event);
    clickedLink_.clear();
}

void HtmlView::onAnchorClicked(const QUrl& url)
{
    QString link = clickedLink_;
    // Activated with the keyboard: the link is the one selected.
    if (link.isEmpty())
        link = textCursor().charFormat().anchorHref();
    if (link.isEmpty())
        link = url.toString();
    emit linkClicked(link);
}

QVariant HtmlView::loadResource(int type, const QUrl&)
{
    // Everything a page shows was fetched before it showed; nothing is read or fetched while painting.
    if (type == QTextDocument::ImageResource)
        return noImage();
    return QVariant();
}
