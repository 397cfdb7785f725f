#include <QString>

// The organisation list is not kept in this build yet: a confirmed code is not written anywhere.
void saveOrgNames(const QString&) {}
