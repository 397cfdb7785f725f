#pragma once
// The help service for tests without the main window: the topics whose pages were asked for are
// recorded. It is the installed service while it lives.
#include "core/ContextHelp.h"

#include <QStringList>

class RecordedHelp final : public ContextHelp {
public:
    RecordedHelp() { installContextHelp(this); }
    ~RecordedHelp() override { uninstallContextHelp(this); }
    RecordedHelp(const RecordedHelp&) = delete;
    RecordedHelp& operator=(const RecordedHelp&) = delete;

    [[nodiscard]] QString helpTopic() const override { return topic; }
    void setHelpTopic(const QString& helpTopic) override { topic = helpTopic; }
    void showHelpTopic(const QObject*) override { opened.append(topic); }

    QString topic;
    QStringList opened; // the topic of each page asked for, in order
};
