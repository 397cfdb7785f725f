/*
 * Fetches the member's credit balance from the service, stores it through the service host and
 * shows it. On the hosted service it also asks whether to buy credits. refreshCreditBalance and
 * offerCreditCheckout both end in goToCheckout on Yes. That call notifies the service, opens the
 * payment page and shows a message.
 */
#include "core/Credits.h"

#include "core/Dialogs.h"
#include "core/OutsideAddresses.h"
#include "core/ServiceClient.h"
#include "core/Translations.h"
#include "platform/Desktop.h"

namespace {

// Tells the service the member went to pay, opens the payment page and says so.
void goToCheckout(const ServiceHost& host)
{
    // The reply is ignored: the payment page opens even when this request fails.
    httpGetJson(apiUrl(host.settings().systemApiUrl, QStringLiteral("trackcheckout")), host.session().pbToken);
    platform::desktop().openUrl(QUrl(outsideAddresses().paymentPage));
    showMsg(::tr(QStringLiteral("msg148d")));
}

} // namespace

bool isHostedService(const QString& systemApiUrl)
{
    // Empty domains are skipped because an empty text is contained in every URL and would make any
    // service count as hosted.
    for (const QString& domain : outsideAddresses().hostedDomains)
        if (!domain.isEmpty() && systemApiUrl.contains(domain, Qt::CaseSensitive))
            return true;
    return false;
}

void refreshCreditBalance()
{
    ServiceHost& host = serviceClient().host();
    const QString token = host.session().pbToken;
    if (token.isEmpty())
        return;
    const QString api = host.settings().systemApiUrl;
    QString balance = httpGetJson(apiUrl(api, QStringLiteral("getCreditBalance")), token).trimmed();
    // Quotes are stripped so a JSON string reply such as "120" in quotes still parses as a number.
    balance.remove(QLatin1Char('"'));
    bool isNumber = false;
    const qint64 credits = balance.toLongLong(&isNumber);
    // A failed request has already been logged by the client; an empty or garbled reply is no balance.
    if (balance.contains(QLatin1String("rror")) || !isNumber) {
        host.log(QStringLiteral("Could not fetch credit info from the server. Please try later"));
        return;
    }
    // The balance is stored only after it parsed. A service that is not hosted just shows it, with
    // no offer to buy.
    host.setCredits(balance);
    if (!isHostedService(api)) {
        showMsg(trFmt(QStringLiteral("msg144b"), {balance}));
        return;
    }
    // A balance of 50 or less picks msg146, and 51 or more picks msg145. The note and a blank line
    // fill the second placeholder.
    const QString note = ::tr(credits <= 50 ? QStringLiteral("msg146") : QStringLiteral("msg145"))
                         + QStringLiteral("\n\n");
    const DlgButton answer = dialogs().messageBox(DlgIcon::Information, ::tr(QStringLiteral("msg144a")),
                                                  trFmt(QStringLiteral("msg144"), {balance, note}),
                                                  {DlgButton::Yes, DlgButton::Cancel});
    // Any other answer, including closing the box (None), leaves things as they are.
    if (answer == DlgButton::Yes)
        goToCheckout(host);
}

void offerCreditCheckout(const QString& reason, const QString& extra)
{
    const DlgButton answer = dialogs().messageBox(DlgIcon::Information, ::tr(QStringLiteral("msg148b")),
                                                  trFmt(QStringLiteral("msg148c"), {reason + extra}),
                                                  {DlgButton::Yes, DlgButton::Cancel});
    if (answer == DlgButton::Yes)
        goToCheckout(serviceClient().host());
}
