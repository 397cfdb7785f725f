#include "core/TForm1.h"

// The Work page's tree and list handlers.
void TForm1::wireWorkPage() {}
