#pragma once
#include <cstddef>

namespace platform {

// Asks the system to back a range of the process's memory that is about to be written, in one
// request, instead of one fault a page as the writing reaches each: a large text that grows into
// fresh memory spends much of its time on those faults. The contents stay as they are; only whole
// pages inside the range are asked for. A hint: where the system cannot, nothing happens.
void backWithMemory(const void* begin, std::size_t length);

} // namespace platform
