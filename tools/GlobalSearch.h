#pragma once
#include <QString>
#include <QStringList>

#include <optional>

class ToolsContext;

// The hits of a search reply, in its order: split strictly at commas (blanks around them belong to
// the hits); a hit that begins with a double quote runs to the matching one and may hold commas,
// with "" inside standing for one quote. An empty reply gives no hit; a final comma gives a last,
// empty hit.
[[nodiscard]] QStringList splitSearchReply(const QString& reply);

// A hit that names a file below the data folder begins with "("; every other hit is a Kanban card.
[[nodiscard]] bool isFileHit(const QString& hit);

// What the member is told of a Kanban hit "KB:<group>=<title>" ("%29" standing for a comma).
[[nodiscard]] QString kanbanHitMessage(const QString& hit);

// The file a file hit names: the data folder (ending with "/") followed by the hit, the path
// cleaned ("//" made "/", "." and ".." resolved); empty when the result is not below the data folder.
[[nodiscard]] QString fileHitPath(const QString& workFolderRoot, const QString& hit);

// The search over the organisation's file notes and Kanban cards, and what a hit leads to.
class GlobalSearch {
public:
    explicit GlobalSearch(ToolsContext& context) : context_(context) {}

    // Sends the text as it is (blanks kept) and returns the hits. Nothing is sent for a text that is
    // blank once trimmed; an error reply is shown as the service wrote it. Both give no hits.
    [[nodiscard]] std::optional<QStringList> search(const QString& text);

    // A file hit brings the Work page to the file's folder and selects the file when the list holds
    // it (a hit outside the data folder does nothing); a Kanban hit names its group and card.
    void open(const QString& hit);

private:
    ToolsContext& context_;
};
