#pragma once
#include <QString>

// Which commands of the folder menu may run on the folder selected in the tree.
struct FolderMenuState {
    bool cloneInto = false;  // clone a repository into the folder
    bool gitActions = false; // the Git and repository-lock commands
};

// A folder outside every Git working folder may take a clone, unless another tool synchronises
// it (it holds ".stfolder"); a repository root offers the Git commands while an organisation is
// set. `folder` ends with "/"; an empty one (nothing selected) allows nothing.
[[nodiscard]] FolderMenuState folderMenuState(const QString& folder, bool organisationSet);
