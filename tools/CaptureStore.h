#pragma once
#include <QString>
#include <QStringList>

// The captures' file as the capture window keeps it: read once at start, then written whole after
// every change and at exit, so a crash loses nothing captured before it. A file that exists but
// cannot be read is never written over in that run, so the captures it holds survive; failed writes
// in a row are told once, not at every capture, and a failure after a write that went through is
// told again.
class CaptureStore {
public:
    explicit CaptureStore(const QString& path) : path_(path) {}

    // The captures of the file (none when it is missing). An unreadable file is told with "msg650"
    // and kept as it is.
    [[nodiscard]] QStringList load();
    // Writes the captures unless the file was unreadable at start; "msg651" when it fails for the
    // first time since the last write that went through.
    void save(const QStringList& captures);

    [[nodiscard]] const QString& path() const { return path_; }
    // False once the file proved unreadable: this run leaves it alone.
    [[nodiscard]] bool writable() const { return writable_; }

private:
    // The file's bytes for the captures: a list that only grew by one at the end since the last
    // write adds that one to the bytes written, so a capture costs the write, not the encoding of
    // thousands.
    [[nodiscard]] QByteArray bytesFor(const QStringList& captures) const;

    QString path_;
    bool writable_ = true;
    bool failureTold_ = false;
    QStringList written_;     // the captures the file holds as this store last wrote them
    QByteArray writtenBytes_; // and its bytes; both empty when unknown
};
