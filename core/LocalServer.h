#pragma once
#include <QString>

#include <memory>

class QMutex;

// The value last posted to the local server, handed to the main thread, and its lock.
extern QString heldValue;
extern std::unique_ptr<QMutex> heldValueLock;
