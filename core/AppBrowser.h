#pragma once

class QProcess;

// Ends the app-mode browser started by this program, if it still runs, and forgets it.
void terminateBrowser(QProcess*& process);
