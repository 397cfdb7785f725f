/*
 * Keeps one process-wide set of outside addresses, built from the deployment's build-time values
 * on the first call. outsideAddresses() returns a reference to that shared object, so a later
 * setOutsideAddresses() or resetOutsideAddresses() changes what earlier holders of the reference
 * see.
 */
#include "core/OutsideAddresses.h"

#include "BuildInfo.h"

namespace {
OutsideAddresses& current()
{
    // Initialised once, on the first call.
    static OutsideAddresses value = deploymentOutsideAddresses();
    return value;
}
} // namespace

OutsideAddresses deploymentOutsideAddresses()
{
    // The deployment's values are set when the client is built (CMake cache variables).
    OutsideAddresses a;
    a.analyticsHost = QString::fromUtf8(buildinfo::analyticsHost);
    a.analyticsKey = QString::fromUtf8(buildinfo::analyticsKey);
    a.productSite = QString::fromUtf8(buildinfo::productSite);
    // The probe target is fixed here, not taken from the build values.
    a.probeUrl = QStringLiteral("https://dns.google/");
    // "a;;b" gives two domains, and an empty build value gives an empty list.
    a.hostedDomains = QString::fromUtf8(buildinfo::hostedDomains).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    a.paymentPage = QString::fromUtf8(buildinfo::paymentPage);
    return a;
}

const OutsideAddresses& outsideAddresses()
{
    return current();
}

void setOutsideAddresses(const OutsideAddresses& addresses)
{
    current() = addresses;
}

void resetOutsideAddresses()
{
    current() = deploymentOutsideAddresses();
}
