#pragma once
#include <QString>

// True when the API base URL names the hosted service (case-sensitive), which sells credits.
[[nodiscard]] bool isHostedService(const QString& systemApiUrl);

// A click on the credit balance: fetches it afresh into the label and, on the hosted service, offers
// to buy credits. Nothing happens before a login. An error reply, or one that is no whole number,
// is logged and leaves the label as it was.
void refreshCreditBalance();

// Offers to buy credits after the service refused work for want of them: the question "msg148c"
// with `reason` followed directly by `extra`; on Yes the payment page opens.
void offerCreditCheckout(const QString& reason, const QString& extra);
