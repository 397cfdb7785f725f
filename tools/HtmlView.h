#pragma once
#include "tools/ThtmlViewHelper.h"

#include <QStringList>
#include <QTextBrowser>

class QTextDocument;

// The HTML viewer of the start page and of the help viewer: a text browser that never follows a
// link or fetches anything itself. A click hands on the link exactly as the page writes it (the
// address Qt reports has its scheme lower-cased and "\" encoded); the images of a page are fetched
// before it shows, once each, since the document asks for them again on every paint. They are
// asked for together as soon as the text names them, while the document is built from it.
class HtmlView : public QTextBrowser, public HtmlPageView {
    Q_OBJECT
public:
    static constexpr int defaultVisitedLimit = 1000;

    explicit HtmlView(QWidget* parent = nullptr);

    void showHtml(const QString& html) override;
    void markVisited(const QString& link) override;
    void scrollToAnchor(const QString& name) override;
    void setImageSource(ImageSource source) override { imageSource_ = std::move(source); }

    [[nodiscard]] bool isVisited(const QString& link) const { return visited_.contains(link); }
    // The links remembered as visited; the oldest are forgotten beyond it.
    void setVisitedLimit(int limit);

signals:
    // A link was clicked or activated with the keyboard, as the page writes it.
    void linkClicked(const QString& link);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void onAnchorClicked(const QUrl& url);
    void colourVisitedLinks(QTextDocument& page) const;

    ImageSource imageSource_;
    QStringList visited_;
    int visitedLimit_ = defaultVisitedLimit;
    QString clickedLink_;
};
