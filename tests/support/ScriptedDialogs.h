#pragma once
#include "core/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

// How a scripted call recognises a caption or a text.
class TextMatch {
public:
    TextMatch() = default; // matches any text

    [[nodiscard]] static TextMatch any() { return {}; }
    [[nodiscard]] static TextMatch exact(const QString& text) { return {Mode::Exact, text}; }
    [[nodiscard]] static TextMatch contains(const QString& part) { return {Mode::Contains, part}; }
    // The text the client shows for a translation key: tr(key), or trFmt(key, ...) with any values in
    // the place of the format specifiers. A key without translation shows as the key itself. The
    // translation is looked up when a call is matched, in the table installed at that time.
    [[nodiscard]] static TextMatch key(const QString& translationKey) { return {Mode::Key, translationKey}; }

    [[nodiscard]] bool matches(const QString& text) const;
    [[nodiscard]] bool isAny() const { return mode_ == Mode::Any; }
    [[nodiscard]] QString describe() const;

private:
    enum class Mode { Any, Exact, Contains, Key };
    TextMatch(Mode mode, const QString& value) : mode_(mode), value_(value) {}
    Mode mode_ = Mode::Any;
    QString value_;
};

enum class DialogKind { ShowMsg, MessageBox, InputQuery, OpenFile, SaveFile };

// One call the client made, with the answer it got.
struct DialogCall {
    DialogKind kind = DialogKind::ShowMsg;
    DlgIcon icon = DlgIcon::None;
    QString caption;             // empty for showMsg
    QString text;                // the message, the box's text or the input query's prompt
    QList<DlgButton> buttons;    // message boxes only
    QString initial;             // input queries only: the value offered
    DlgButton answer = DlgButton::None;
    std::optional<QString> input; // input queries and file dialogs: the text returned; nullopt = Cancel
    FileDialogRequest file;         // file dialogs only: what was offered (`text` is its name, `caption` its title)
    bool scripted = false;       // answered from the script (false: unscripted, or a plain message)

    [[nodiscard]] QString describe() const;
};

// A progress window the client opened, and what it showed.
struct ProgressRecord {
    QString caption;
    int total = 0;
    QList<int> done;        // every count it was given, in order
    bool cancelled = false; // the scripted member pressed Cancel
    bool open = true;       // false once the client closed it
};

// One scripted call. Refine it with the builder methods:
//   dialogs.expectBox(TextMatch::key("msg022a"), DlgButton::Yes).caption(TextMatch::key("msg022")).buttons({DlgButton::Yes, DlgButton::Cancel});
class DialogExpectation {
public:
    DialogExpectation& caption(const TextMatch& match) { caption_ = match; return *this; }
    DialogExpectation& icon(DlgIcon icon) { icon_ = icon; return *this; }
    DialogExpectation& buttons(const QList<DlgButton>& offered) { buttons_ = offered; return *this; }
    DialogExpectation& initial(const TextMatch& match) { initial_ = match; return *this; }
    // File dialogs: the folder it opens in.
    DialogExpectation& folder(const TextMatch& match) { folder_ = match; return *this; }

private:
    friend class ScriptedDialogs;
    [[nodiscard]] bool matches(const DialogCall& call) const;
    [[nodiscard]] QString describe() const;

    DialogKind kind_ = DialogKind::ShowMsg;
    TextMatch text_;
    TextMatch caption_;
    TextMatch initial_;
    TextMatch folder_;
    std::optional<DlgIcon> icon_;
    std::optional<QList<DlgButton>> buttons_;
    DlgButton answer_ = DlgButton::None;
    std::optional<QString> input_;
};

// The Dialogs implementation for tests. Expected calls form one ordered script; each call of the
// client is compared with the first expectation still waiting:
// - a question (message box, input query) must match it, else the test fails and the client gets
//   Cancel (DlgButton::None, or nullopt for an input query). A scripted answer that is not among
//   the buttons the box offers fails too.
// - a message (showMsg) consumes it when it matches; otherwise it is only recorded, since messages
//   need no answer.
// Expectations (and scripted Cancels) left over when the object is destroyed (or verifyDone() is called) fail the test.
// Every call is recorded in order.
class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs() = default;
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    DialogExpectation& expectBox(const TextMatch& text, DlgButton answer);
    DialogExpectation& expectInput(const TextMatch& prompt, const QString& answer);
    DialogExpectation& expectInputCancel(const TextMatch& prompt);
    DialogExpectation& expectMsg(const TextMatch& text);
    // File dialogs, known by their name (FileDialogRequest::name); the answer is a path, or Cancel.
    DialogExpectation& expectOpenFile(const TextMatch& name, const QString& path);
    DialogExpectation& expectSaveFile(const TextMatch& name, const QString& path);
    DialogExpectation& expectOpenFileCancel(const TextMatch& name);
    DialogExpectation& expectSaveFileCancel(const TextMatch& name);

    // Dialogs
    void showMsg(const QString& text) override;
    DlgButton messageBox(DlgIcon icon, const QString& caption, const QString& text,
                         const QList<DlgButton>& buttons) override;
    std::optional<QString> inputQuery(const QString& caption, const QString& prompt,
                                      const QString& initial) override;
    std::optional<QString> openFileName(const FileDialogRequest& request) override;
    std::optional<QString> saveFileName(const FileDialogRequest& request) override;
    std::unique_ptr<ProgressWindow> progress(const QString& caption, int total) override;

    // The member presses Cancel in the next progress window that opens, once it shows `done` files
    // done; a Cancel that no window took is left over (see verifyDone). Progress windows need no
    // script otherwise: they are recorded.
    void cancelProgressAt(int done);
    [[nodiscard]] QList<ProgressRecord> progressWindows() const;

    [[nodiscard]] const QList<DialogCall>& calls() const { return calls_; }
    [[nodiscard]] QStringList messages() const;            // the texts given to showMsg, in order
    [[nodiscard]] bool shown(const QString& part) const;  // some showMsg text contains `part`
    [[nodiscard]] bool shown(const TextMatch& match) const;
    [[nodiscard]] QList<DialogCall> questions() const;     // message boxes, input queries, file dialogs
    [[nodiscard]] int pendingExpectations() const { return int(script_.size()); }
    [[nodiscard]] QStringList failures() const { return failures_; }

    // Fails the test (at file:line) when expectations are left; true when the script was used up.
    [[nodiscard]] bool verifyDone(const char* file, int line);
    // Forgets the recorded calls, progress windows and failures (the script stays).
    void clearRecord();

    // Runs just before each message box is answered: a member who acts (puts a file in place)
    // before pressing a button.
    std::function<void()> beforeBox;

    // Replaces the default reaction to a failure (QTest::qFail, once per test) with `handler`.
    void setFailureHandler(std::function<void(const QString& message)> handler) { handler_ = std::move(handler); }

private:
    DialogExpectation& add(DialogKind kind, const TextMatch& text);
    // An input query or a file dialog answered with `answer`.
    DialogExpectation& addAnswered(DialogKind kind, const TextMatch& text, const QString& answer);
    // A question that returns text: an input query or a file dialog.
    std::optional<QString> answerText(DialogCall call);
    void fail(const QString& message, const char* file = __FILE__, int line = __LINE__);
    [[nodiscard]] QString nextDescription() const;

    std::deque<DialogExpectation> script_; // a deque keeps references to the back stable
    std::deque<int> cancelAt_;
    QList<std::shared_ptr<ProgressRecord>> progress_; // shared with the windows the client holds
    QList<DialogCall> calls_;
    QStringList failures_;
    std::function<void(const QString&)> handler_;
    bool verified_ = false;
};

// Installs a Dialogs implementation for its lifetime and puts the previous one back.
class DialogsInstaller {
public:
    explicit DialogsInstaller(Dialogs& implementation) : previous_(&dialogs()) { installDialogs(&implementation); }
    ~DialogsInstaller() { installDialogs(previous_); }
    DialogsInstaller(const DialogsInstaller&) = delete;
    DialogsInstaller& operator=(const DialogsInstaller&) = delete;

private:
    Dialogs* previous_;
};

// Scripted dialogs that are the installed Dialogs for their lifetime.
class InstalledDialogs final : public ScriptedDialogs {
public:
    InstalledDialogs() : installer_(*this) {}

private:
    DialogsInstaller installer_;
};

// Fails and returns from the test function when scripted calls were not made.
#define VERIFY_DIALOGS_DONE(scripted) \
    do { \
        if (!(scripted).verifyDone(__FILE__, __LINE__)) \
            return; \
    } while (false)

[[nodiscard]] QString buttonName(DlgButton button);
[[nodiscard]] QString iconName(DlgIcon icon);
[[nodiscard]] QString kindName(DialogKind kind);

// Names in Qt Test's failure messages, so QCOMPARE(answer, DlgButton::Yes) says what it got.
[[nodiscard]] char* toString(DlgButton button);
[[nodiscard]] char* toString(DlgIcon icon);
[[nodiscard]] char* toString(DialogKind kind);
