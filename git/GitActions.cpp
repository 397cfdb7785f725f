#include "core/TForm1.h"

// The Git commands of the folder menu.
void TForm1::wireGitActions() {}

// Pulling is not part of this build yet: nothing is started (the action stays hidden).
void TForm1::GitPullExecute() {}
