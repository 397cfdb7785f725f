#include "core/OutsideAddresses.h"

namespace {
OutsideAddresses& current()
{
    static OutsideAddresses value = deploymentOutsideAddresses();
    return value;
}
} // namespace

OutsideAddresses deploymentOutsideAddresses()
{
    OutsideAddresses a;
    a.analyticsHost = QStringLiteral("https://events.example.com");
    a.analyticsKey = QStringLiteral("phc_Gx7qR2mWv9KtL4sYb8NcZp3HdJf6EaU1oTiQwXyVnMk");
    a.productSite = QStringLiteral("https://www.example.com");
    a.probeUrl = QStringLiteral("https://dns.google/");
    a.hostedDomains = {QStringLiteral("api.example.com"), QStringLiteral("api.example.net")};
    a.paymentPage = QStringLiteral("https://pay.example.com/b/duvarezi-credits");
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
