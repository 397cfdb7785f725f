#pragma once

class QNetworkAccessManager;

// A network manager that lives as long as the application object and goes while that object is
// still there: its connection thread, which closes the connections it keeps open (TLS ones too)
// when it ends, then still finds the application (when it does not, Qt warns at every exit).
[[nodiscard]] QNetworkAccessManager* newAppNetworkManager();
