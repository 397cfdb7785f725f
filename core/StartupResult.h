#pragma once

// How the main window's start-up went.
enum class StartupResult {
    Ok,                 // running
    TerminateRequested, // created whole, but the program must end before the event loop runs
    Aborted,            // stopped part-way (data folder missing); only what was made is undone
};
