#pragma once
#include <QString>

#include <functional>

class HtmlPageView;

// Puts a page on the Info page's viewer directly (not through its page helper, whose history and
// current page stay): a file beside the executable or elsewhere, or an http address fetched into a
// cache file beside the executable and shown from there.
class StartPageLoader {
public:
    StartPageLoader(HtmlPageView& viewer, std::function<void(const QString&)> log);

    // Shows `page`. An http address is fetched (15 s time-outs, redirects followed, no token); a
    // reply with a body replaces `cacheName`, and `page` becomes the cache's name, or the local
    // start page's when there is no cache. A failed fetch is logged ("Could not load " and the
    // address), leaves `page` and the viewer as they were, so the next call tries again. A file
    // that cannot be read gives the local start page "duvarezi.html".
    void load(QString& page, const QString& cacheName);

private:
    [[nodiscard]] bool showFile(const QString& path);

    HtmlPageView& viewer_;
    std::function<void(const QString&)> log_;
};
