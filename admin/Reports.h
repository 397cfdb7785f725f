#pragma once
#include "admin/ReportsContext.h"

#include <QByteArray>
#include <QString>

// A report as it is kept on disk: every line ended by CR LF, whatever break the service used
// (CR LF, LF or CR); a final break adds no empty line. No text, no bytes.
[[nodiscard]] QByteArray reportFileBytes(const QString& report);

// Writes the report to `path` whole or not at all: a failed write leaves the file as it was.
// False with `error` set when it could not be written.
[[nodiscard]] bool writeReportFile(const QString& path, const QString& report, QString& error);

// The list a hashtag file holds: its non-empty lines, trimmed, joined with "," (a line that ends
// with "," gets no second one), so the last tag of a line stays apart from the first of the next.
[[nodiscard]] QString hashtagList(const QString& fileText);

// The repository name in an entry of the Manage page's list: the text after its last "\", "/" or
// ":".
[[nodiscard]] QString repoNameOfEntry(const QString& entry);

// The two reports owners and managers keep as files: the work sessions of a repository's members,
// and the analysis of hashtags over the Kanban groups and repositories the member created.
class Reports {
public:
    explicit Reports(ReportsContext& context) : context_(context) {}

    // Asks for the repository when none is selected, then for the file, fetches and writes it.
    void saveSessionsReport();
    // Reads the hashtags from a file the member picks, fetches the analysis and offers to save it.
    void saveHashtagReport();

private:
    // Logs and shows an error reply; true when the reply was one.
    bool refusedBy(const QString& reply);

    ReportsContext& context_;
};
