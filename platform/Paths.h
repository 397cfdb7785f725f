#pragma once
#include <QString>

namespace platform {

// Where the client finds its own files and the member's profile folder. Folder values end with "/".
class Paths {
public:
    // The executable's folder, or the override (tests, or an install folder apart from the binary).
    [[nodiscard]] static QString exeDir();
    static void setExeDirOverride(const QString& dir);

    // The member's profile folder: USERPROFILE when set and not empty, else HOME; empty when neither is.
    [[nodiscard]] static QString profileDir();

    // A file beside the executable.
    [[nodiscard]] static QString besideExe(const QString& name) { return exeDir() + name; }
};

// Appends "/" unless the text is empty or already ends with one.
[[nodiscard]] QString withTrailingSlash(const QString& folder);

} // namespace platform
