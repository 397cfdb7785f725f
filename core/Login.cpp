#include "core/TForm1.h"

// Sessions are not opened in this build, so there is never a logout to send.
void TForm1::postLogout() {}

void TForm1::wireSessionHandlers() {}
