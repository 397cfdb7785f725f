#include "git/CommitHistoryLoader.h"

#include "core/AppErrors.h"
#include "core/AppException.h"
#include "git/GitContext.h"

#include <utility>

CommitHistoryLoader::CommitHistoryLoader(GitContext& context) : context_(context) {}

CommitHistoryLoader::~CommitHistoryLoader() = default;

void CommitHistoryLoader::load(const QString& folder)
{
    waiting_.append(folder);
    if (!reader_)
        startNext();
}

void CommitHistoryLoader::startNext()
{
    if (reader_ || waiting_.isEmpty())
        return;
    folder_ = waiting_.takeFirst();
    reader_ = std::make_unique<CommitHistoryReader>(
        folder_, limits_, this, [this](QString lines) { guarded([&] { takePiece(std::move(lines)); }); },
        [this](const CommitHistoryReader::End& end) { guarded([&] { ended(end); }); });
    reader_->start();
}

void CommitHistoryLoader::takePiece(QString lines)
{
    CommitHistoryReader* reader = reader_.get();
    context_.logHistoryLines(std::move(lines));
    // Taken only once it is in: until then the next piece grows with what git prints meanwhile.
    if (reader && reader == reader_.get())
        reader->pieceTaken();
}

void CommitHistoryLoader::ended(const CommitHistoryReader::End& end)
{
    reader_.reset(); // its thread has handed over its last call and ends
    const QString folder = std::exchange(folder_, QString());
    if (!end.error.isEmpty())
        handleAppException(std::make_exception_ptr(AppError(end.error)));
    emit loaded(folder);
    startNext();
}
