#pragma once
#include "core/Translations.h"

// The shipped English texts as the program's translation table while the object lives; the
// default table comes back afterwards.
class ShippedEnglish {
public:
    ShippedEnglish();
    ~ShippedEnglish() { Translations::install(nullptr); }
    ShippedEnglish(const ShippedEnglish&) = delete;
    ShippedEnglish& operator=(const ShippedEnglish&) = delete;

    // False when the shipped file could not be read (the table is then empty, but installed).
    [[nodiscard]] bool loaded() const { return loaded_; }
    [[nodiscard]] Translations& table() { return table_; }

private:
    Translations table_;
    bool loaded_ = false;
};
