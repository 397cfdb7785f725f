#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// UTF-8 decoded as it arrives, straight onto the end of a text, into what one decoding of all the
// bytes at once gives: the bytes of a character that a read cut off wait for the next read. (Qt's
// stateful decoder loses the character after an unfinished one, so each read is decoded on its own.)
// A byte order mark at the very start goes, any later one stays.
class Utf8Stream {
public:
    void appendTo(QString& text, QByteArrayView bytes);
    // The end of the bytes: an unfinished character left over is decoded as it is.
    void finish(QString& text);

private:
    // The memory that the text grows into is asked for a pipe's worth ahead at a time instead of a
    // fault a page. (Larger steps were slower: while one is served, the writer waits on a full pipe.)
    void prepareAhead(const QString& text, qsizetype from, qsizetype needed);

    QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    bool started_ = false;
    QByteArray pending_;
    const QChar* preparedText_ = nullptr;
    qsizetype prepared_ = 0; // the characters of the text whose memory is there
};
