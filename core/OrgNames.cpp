#include "core/TForm1.h"

// The organisation codes are not kept in this build yet.
void TForm1::setOrgName() {}
