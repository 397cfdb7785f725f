#pragma once
#include "core/AreaContext.h"

#include <QString>

#include <optional>

// What the member is told of an organisation count reply ("owner,3"): the role and the count are
// compared exactly as they came (" 0" and "00" are counts other than none, "Owner" is another
// role). nullopt for a reply that tells neither: empty, an error, or without a comma.
[[nodiscard]] std::optional<QString> orgCountMessage(const QString& reply, const QString& code);

// Asks the service which role the member holds in the organisation in use and how many
// repositories it has, and tells the member; a reply that tells neither is only logged.
void tellOrgRepoCount(AreaContext& context);
