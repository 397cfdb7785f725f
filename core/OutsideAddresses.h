#pragma once
#include <QString>
#include <QStringList>

// The parties other than the coordination service's API that the client talks to. Fixed per
// deployment; tests replace them so that nothing leaves 127.0.0.1.
struct OutsideAddresses {
    QString analyticsHost;     // usage events go to analyticsHost + "/e/"
    QString analyticsKey;      // the analytics project key sent with every event
    QString productSite;       // integrity lists: productSite + "/gb_checksums" + version + ".txt"
    QString probeUrl;          // the connectivity probe's target
    QStringList hostedDomains; // an API base URL holding one of these is the hosted service
    QString paymentPage;       // where credits are bought, opened in the default browser
};

[[nodiscard]] const OutsideAddresses& outsideAddresses();
void setOutsideAddresses(const OutsideAddresses& addresses);
void resetOutsideAddresses(); // back to the deployment's values
[[nodiscard]] OutsideAddresses deploymentOutsideAddresses();
