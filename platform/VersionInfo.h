#pragma once
#include <QHash>
#include <QString>

#include <array>
#include <optional>

namespace platform {

// The executable's own version block: four file-version numbers and named string values
// ("ProductName", "LegalCopyright"). Generated at build time from the project's version.
struct VersionBlock {
    std::optional<std::array<int, 4>> fileVersion; // major, minor, release, build
    QHash<QString, QString> values;
};

class VersionInfo {
public:
    [[nodiscard]] static VersionBlock own();
    // Tests replace the block (e.g. one without numbers); std::nullopt restores the built one.
    static void setOverride(std::optional<VersionBlock> block);
};

} // namespace platform
