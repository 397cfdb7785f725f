#pragma once
#include <QString>

// Why an organisation code may not be sent to the service as the member filled the window in: the
// key of the message that says so, empty when it may. `code` and `owner` are the fields as typed;
// `create` is "Create if not found".
[[nodiscard]] QString orgCodeRefusal(const QString& code, const QString& owner, bool create);
