#pragma once
#include <QObject>
#include <QString>

#include <memory>

class ContextHelp;
class HelpViewerHost;
class QWidget;
class TForm1;
class TForm6;
struct Session;

// Context help of the program: the topic that follows the mouse, the hints and the actions, F1 in
// every window of the program, and the help viewer that shows the pages.
class HelpTopics final : public QObject {
public:
    HelpTopics(TForm1& form, Session& session);
    ~HelpTopics() override;

    // While the mouse is over `control`, the topic is its own name (or `name`), as the help topic
    // rules say.
    void followOver(QWidget* control, const QString& name = QString());
    // The application's hint became `hint`, shown while the mouse is over `control`.
    void AppHint(QObject* control, const QString& hint);
    void helpTopicFromActionHint();
    // Help was asked for in `window` (F1, its "?" button, the title bar) and the topic is set.
    void helpAskedIn(const QObject* window);
    // Opens the help page of helpTopic; over a message, the message key's own page when it has one.
    void showHelpTopic(bool fromMessage);
    // Shows base + topic in the help viewer and reports the first view of each page in a run.
    void showHelpPage(const QString& base, const QString& topic);
    [[nodiscard]] HelpViewerHost& helpViewerHost();
    [[nodiscard]] TForm6& helpViewer();

private:
    TForm1& form_;
    Session& session_;
    std::unique_ptr<ContextHelp> contextHelp_;
    std::unique_ptr<HelpViewerHost> viewerHost_;
};
