#include "core/TForm1.h"

// The lock commands of the Work page's menus.
void TForm1::wireLocksAndEngagements() {}
