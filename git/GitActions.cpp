#include "core/TForm1.h"

// The Git commands of the folder menu.
void TForm1::wireGitActions() {}
