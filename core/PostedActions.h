#pragma once
#include <QString>

// What the web application posts to the local server: lines "name=value" separated by CR, LF or
// CR LF. Names match without regard to case, the first line with a name wins, and the value is
// everything after the first "=", untrimmed.
class PostedValue {
public:
    explicit PostedValue(const QString& text) : text_(text) {}
    [[nodiscard]] QString value(const QString& name) const; // empty when the name is missing

private:
    QString text_;
};

// A repository name the build script may be given: letters, digits, ".", "_" and "-", at most
// 100, not starting with "-" (the script would take it for an option) and not made of dots only.
[[nodiscard]] bool isPlainRepoName(const QString& name);

// A coordinate as the web application sends it: an optional "-", one to three digits and an
// optional fraction ("12.9", "-77.6").
[[nodiscard]] bool isDecimalCoordinate(const QString& text);

// A latitude (-90 to 90) or a longitude (-180 to 180) written as isDecimalCoordinate() wants it.
[[nodiscard]] bool isLatitude(const QString& text);
[[nodiscard]] bool isLongitude(const QString& text);

// What the processing of a posted value acts on.
class PostedActionTarget {
public:
    virtual ~PostedActionTarget() = default;
    virtual void logLine(const QString& line) = 0;
    // Adds ",lat,long" to the session file (only the first position after a login gets there).
    virtual void appendToSessionFile(const QString& text) = 0;
    virtual void setPosition(const QString& latitude, const QString& longitude) = 0;
    // The repository is no longer counted as pulled in this session.
    virtual void forgetPulledRepo(const QString& repo) = 0;
    virtual bool buildScriptExists() = 0;
    // Starts the build script hidden with the repository as its only argument. Returns a number
    // above 32 on success, else 2 (cannot be started) or 5 (not readable), as the message shows it.
    virtual int runBuildScript(const QString& repo) = 0;
    virtual void showMessage(const QString& text) = 0;
    // Leaves a request for the help timer: the login-error notice, or a help page of the SaaS help.
    virtual void requestLoginErrorNotice() = 0;
    virtual void requestSaasHelpPage(const QString& topic) = 0;
};

// Acts on one posted value: "setlatlong", "pushed", "LOGINERROR" or "help:<topic>" (exactly so
// written; a topic that is no component name or fixed word is logged and left); anything else
// does nothing.
void processPostedValue(const QString& text, PostedActionTarget& target);

// A help page or the login-error notice the web application asked for, which the main window's
// help timer carries out.
struct HelpRequest {
    bool pending = false;
    QString loginError; // "LOGINERROR" when the notice is asked for
    QString base;
    QString topic;
};
