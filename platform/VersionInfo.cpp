/*
 * Hands out the version block made from the build-time constants, unless a test has set an
 * override, which is then returned exactly as it was given.
 */
#include "platform/VersionInfo.h"

#include "BuildInfo.h"

namespace platform {

namespace {
std::optional<VersionBlock>& overrideBlock()
{
    // Function-local static: the empty override exists from the first call on.
    static std::optional<VersionBlock> block;
    return block;
}
} // namespace

VersionBlock VersionInfo::own()
{
    // An override without fileVersion is returned as is, so callers then see a block without
    // numbers.
    if (overrideBlock())
        return *overrideBlock();
    VersionBlock block;
    block.fileVersion = std::array<int, 4>{buildinfo::versionMajor, buildinfo::versionMinor,
                                           buildinfo::versionRelease, buildinfo::versionBuild};
    block.values.insert(QStringLiteral("ProductName"), QString::fromUtf8(buildinfo::productName));
    block.values.insert(QStringLiteral("LegalCopyright"), QString::fromUtf8(buildinfo::legalCopyright));
    return block;
}

void VersionInfo::setOverride(std::optional<VersionBlock> block)
{
    overrideBlock() = std::move(block);
}

} // namespace platform
