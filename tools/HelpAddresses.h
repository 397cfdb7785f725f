#pragma once
#include <QString>

// The addresses the help viewer hands to the default browser, built from the page it shows.

// What a help wiki page address ends with when the wiki is to send the page alone, for a viewer.
inline constexpr char16_t kExportMarker[] = u"?do=export_xhtml";

// The public web-page translation proxy's domain: "help-example-com." + it serves help.example.com.
inline constexpr char16_t kTranslationProxyDomain[] = u"translate.goog";

// A search of the whole wiki: helpSite + "?do=search&q=" + the words as typed (not trimmed),
// percent-encoded with each blank as "+", so that "&", "#" or "%" stay words.
[[nodiscard]] QString helpSearchUrl(const QString& helpSite, const QString& words);

// The page shown, for a browser: the address without the export marker.
[[nodiscard]] QString browserPageUrl(const QString& currentUrl);

// The page shown, translated into `language` by the translation proxy. The site is helpSite when
// the address holds it, else saasHelpSite; both are expected to begin with "https://".
[[nodiscard]] QString translatedPageUrl(const QString& currentUrl, const QString& helpSite, const QString& saasHelpSite,
                                        const QString& language, const QString& proxyDomain);
