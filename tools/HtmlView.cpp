#include "tools/HtmlView.h"

#include "core/AppException.h"

#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// Stands for an image that could not be had: found, so the document does not ask again while the
// page shows, and too small to be seen.
QImage noImage()
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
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
    const QList<std::optional<QByteArray>> images = imageSource_ && !sources.isEmpty()
                                                        ? imageSource_(sources)
                                                        : QList<std::optional<QByteArray>>();
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const std::optional<QByteArray> bytes = images.value(i);
        QImage image;
        if (bytes)
            image.loadFromData(*bytes);
        // Under the name the document looks it up by: it has no base address of its own.
        page->addResource(QTextDocument::ImageResource, QUrl(sources.at(i)), image.isNull() ? noImage() : image);
    }
    colourVisitedLinks(*page);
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
