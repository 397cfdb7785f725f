#pragma once
#include <QString>
#include <QStringList>

#include <optional>

class FileContext;
struct RepoLocation;

// The file commands of the Work page's menus: new folders and files, opening, opening with a chosen
// program, deleting to the trash, and the folder helpers. Each asks what it needs and tells the
// member what became of it.
class FileCommands {
public:
    explicit FileCommands(FileContext& context) : context_(context) {}

    void createFolder();
    void newFile();
    void openFiles();
    void openWith();
    void deleteFiles();
    void gotoShell();
    void openInExplorer();
    void openTemplates();

    // Sends the files (full paths) no other member is engaged in to the trash, after a question when
    // there are two or more; a file the trash refuses stays and is logged. The checks and the moves
    // are counted in progress windows; their Cancel stops after the file in hand and the member is
    // told how many files were moved.
    void deleteSelectedFiles(const QStringList& files);

private:
    // Before a file of `repo` is opened: its hook names this organisation and the member was offered
    // a pull; true: go on. A file in no repository needs neither.
    [[nodiscard]] bool repositoryReady(const RepoLocation& repo);
    // The data-folder question for the folder selected in the tree; true: go on.
    [[nodiscard]] bool goOnOutsideDataFolder();
    // The start the two "new" commands share: the data-folder question, then the name asked.
    // nullopt when the member stops.
    [[nodiscard]] std::optional<QString> askNewName(const QString& folder, const QString& captionKey,
                                                    const QString& promptKey);
    // The new file's content: its template when there is one, else nothing. False when it failed
    // (the member was told).
    [[nodiscard]] bool writeNewFile(const QString& target, const QString& name);

    FileContext& context_;
};
