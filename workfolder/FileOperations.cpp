#include "core/TForm1.h"

// The file commands of the Work page's menus.
void TForm1::wireFileOperations() {}
