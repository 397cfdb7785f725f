#pragma once

// Shows the hourglass over the whole application while it lives and puts the previous cursor back
// on every path. Nothing happens without a GUI application.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Shows or removes the hourglass by hand, keeping the override stack balanced.
    static void show();
    static void restore();

private:
    bool shown_ = false;
};
