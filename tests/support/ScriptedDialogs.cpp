/*
 * Serves dialogs from a script for tests: expectations are queued and matched in order against
 * each dialog the code under test opens, and the front one supplies the answer. Every call,
 * scripted or not, is appended to calls_, which messages, shown and questions read. A message box,
 * input query or file dialog that does not match the front of the script fails the test through
 * fail, while a showMsg that does not match is only recorded. Progress windows take cancel points
 * from a second queue in the order they open, and verifyDone, also run by the destructor, reports
 * what is left in both queues.
 */
#include "tests/support/ScriptedDialogs.h"

#include "core/Translations.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// The translation as a whole-text pattern: each format specifier (%s, %1:s, %-5d, ...) stands for
// any text, "%%" for a percent sign.
QRegularExpression formatPattern(const QString& format)
{
    // The group captures either a second '%' or a whole specifier: an optional index such as "1:"
    // or "*:", "-", a width, a ".precision" and a type letter. In "Copied %d of %1:s files", both
    // specifiers become (.*).
    static const QRegularExpression specifier(QStringLiteral("%(%|(?:\\d+:|\\*:)?-?(?:\\d+|\\*)?(?:\\.(?:\\d+|\\*))?[sduxSDUX])"));
    QString pattern;
    qsizetype at = 0;
    for (auto it = specifier.globalMatch(format); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        pattern += QRegularExpression::escape(format.mid(at, m.capturedStart() - at));
        // "%%" becomes a single percent sign, which needs no escaping in a regular expression.
        pattern += m.captured(1) == QLatin1String("%") ? QStringLiteral("%") : QStringLiteral("(.*)");
        at = m.capturedEnd();
    }
    pattern += QRegularExpression::escape(format.mid(at));
    // The anchored pattern must match the whole text, and DotMatchesEverything lets a specifier
    // cover line breaks.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString buttonList(const QList<DlgButton>& buttons)
{
    QStringList names;
    for (DlgButton b : buttons)
        names.append(buttonName(b));
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

QString buttonName(DlgButton button)
{
    switch (button) {
    case DlgButton::None: return QStringLiteral("None");
    case DlgButton::Ok: return QStringLiteral("Ok");
    case DlgButton::Cancel: return QStringLiteral("Cancel");
    case DlgButton::Yes: return QStringLiteral("Yes");
    case DlgButton::No: return QStringLiteral("No");
    }
    // Reached only for a value outside the enumerators, such as one cast from an int.
    return QStringLiteral("?");
}

QString iconName(DlgIcon icon)
{
    switch (icon) {
    case DlgIcon::None: return QStringLiteral("None");
    case DlgIcon::Information: return QStringLiteral("Information");
    case DlgIcon::Warning: return QStringLiteral("Warning");
    case DlgIcon::Error: return QStringLiteral("Error");
    case DlgIcon::Question: return QStringLiteral("Question");
    }
    return QStringLiteral("?");
}

QString kindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::ShowMsg: return QStringLiteral("showMsg");
    case DialogKind::MessageBox: return QStringLiteral("messageBox");
    case DialogKind::InputQuery: return QStringLiteral("inputQuery");
    case DialogKind::OpenFile: return QStringLiteral("openFile");
    case DialogKind::SaveFile: return QStringLiteral("saveFile");
    }
    return QStringLiteral("?");
}

// QTest frees the returned string with delete[], which is why it is copied with qstrdup.
char* toString(DlgButton button)
{
    return qstrdup(qPrintable(buttonName(button)));
}

char* toString(DlgIcon icon)
{
    return qstrdup(qPrintable(iconName(icon)));
}

char* toString(DialogKind kind)
{
    return qstrdup(qPrintable(kindName(kind)));
}

// ---------------------------------------------------------------------------------------------

bool TextMatch::matches(const QString& text) const
{
    switch (mode_) {
    case Mode::Any:
        return true;
    case Mode::Exact:
        return text == value_;
    case Mode::Contains:
        return text.contains(value_);
    case Mode::Key: {
        // Looking the key up must not disturb what the client remembers of its own last lookup.
        Translations& table = Translations::current();
        const QString remembered = table.lastTranslatedKey;
        const QString translation = table.tr(value_);
        table.lastTranslatedKey = remembered;
        // Accepts the key itself, for code that showed it untranslated, or the translation with
        // its specifiers filled in any way: a translation "Deleted %d files" matches "Deleted 3
        // files". The pattern is built again on each call.
        return text == value_ || formatPattern(translation).match(text).hasMatch();
    }
    }
    // Reached only for a mode outside the enumerators.
    return false;
}

QString TextMatch::describe() const
{
    switch (mode_) {
    case Mode::Any: return QStringLiteral("any text");
    case Mode::Exact: return QStringLiteral("exactly ") + quoted(value_);
    case Mode::Contains: return QStringLiteral("containing ") + quoted(value_);
    case Mode::Key: return QStringLiteral("the text of key ") + quoted(value_);
    }
    return QString();
}

namespace {
bool isFileDialog(DialogKind kind)
{
    return kind == DialogKind::OpenFile || kind == DialogKind::SaveFile;
}

// The call a file dialog makes: its name as the text, its title as the caption.
DialogCall fileCall(DialogKind kind, const FileDialogRequest& request)
{
    DialogCall call;
    call.kind = kind;
    call.caption = request.title;
    call.text = request.name;
    call.file = request;
    return call;
}
} // namespace

QString DialogCall::describe() const
{
    QString d = kindName(kind);
    // File dialogs list all request fields and return early, because icon, buttons and value do
    // not apply to them.
    if (isFileDialog(kind))
        return d + QStringLiteral(" name ") + quoted(text) + QStringLiteral(" title ") + quoted(caption)
            + QStringLiteral(" folder ") + quoted(file.folder) + QStringLiteral(" suffix ") + quoted(file.defaultSuffix)
            + QStringLiteral(" filters ") + quoted(file.filters.join(QStringLiteral(";;")));
    if (kind == DialogKind::MessageBox)
        d += QStringLiteral(" icon ") + iconName(icon);
    if (kind != DialogKind::ShowMsg)
        d += QStringLiteral(" caption ") + quoted(caption);
    // For an input query, text holds the prompt and is labelled that way.
    d += (kind == DialogKind::InputQuery ? QStringLiteral(" prompt ") : QStringLiteral(" text ")) + quoted(text);
    if (kind == DialogKind::MessageBox)
        d += QStringLiteral(" buttons ") + buttonList(buttons);
    if (kind == DialogKind::InputQuery)
        d += QStringLiteral(" value ") + quoted(initial);
    return d;
}

bool DialogExpectation::matches(const DialogCall& call) const
{
    // Kind, text and caption are checked for every kind; the initial value only for input queries
    // and the folder only for file dialogs.
    if (call.kind != kind_ || !text_.matches(call.text) || !caption_.matches(call.caption))
        return false;
    if (kind_ == DialogKind::InputQuery && !initial_.matches(call.initial))
        return false;
    if (isFileDialog(kind_) && !folder_.matches(call.file.folder))
        return false;
    // Icon and buttons are compared only when the expectation sets them; otherwise any icon and
    // any button list match.
    if (icon_ && *icon_ != call.icon)
        return false;
    return !buttons_ || *buttons_ == call.buttons;
}

QString DialogExpectation::describe() const
{
    QString d = kindName(kind_)
        + (kind_ == DialogKind::InputQuery ? QStringLiteral(" with prompt ")
               : isFileDialog(kind_)       ? QStringLiteral(" with name ")
                                           : QStringLiteral(" with text "))
        + text_.describe();
    if (!caption_.isAny())
        d += QStringLiteral(", caption ") + caption_.describe();
    if (!initial_.isAny())
        d += QStringLiteral(", value ") + initial_.describe();
    if (!folder_.isAny())
        d += QStringLiteral(", folder ") + folder_.describe();
    if (icon_)
        d += QStringLiteral(", icon ") + iconName(*icon_);
    if (buttons_)
        d += QStringLiteral(", buttons ") + buttonList(*buttons_);
    if (kind_ == DialogKind::MessageBox)
        d += QStringLiteral(" -> answer ") + buttonName(answer_);
    // An input query or file dialog without input_ is answered with Cancel.
    if (kind_ == DialogKind::InputQuery || isFileDialog(kind_))
        d += input_ ? QStringLiteral(" -> answer ") + quoted(*input_) : QStringLiteral(" -> Cancel");
    return d;
}

// ---------------------------------------------------------------------------------------------

ScriptedDialogs::~ScriptedDialogs()
{
    // Runs only when verifyDone was not called after the last addition and something is still
    // queued; __FILE__ and __LINE__ then name this file, not the test.
    if (!verified_ && (!script_.empty() || !cancelAt_.empty()))
        (void)verifyDone(__FILE__, __LINE__);
}

DialogExpectation& ScriptedDialogs::add(DialogKind kind, const TextMatch& text)
{
    // A new expectation makes an earlier verifyDone out of date, so the destructor checks again.
    verified_ = false;
    DialogExpectation e;
    e.kind_ = kind;
    e.text_ = text;
    script_.push_back(e);
    // Returned by reference so the caller can add conditions to the expectation just queued.
    return script_.back();
}

DialogExpectation& ScriptedDialogs::expectBox(const TextMatch& text, DlgButton answer)
{
    DialogExpectation& e = add(DialogKind::MessageBox, text);
    e.answer_ = answer;
    return e;
}

DialogExpectation& ScriptedDialogs::addAnswered(DialogKind kind, const TextMatch& text, const QString& answer)
{
    DialogExpectation& e = add(kind, text);
    e.input_ = answer;
    return e;
}

DialogExpectation& ScriptedDialogs::expectInput(const TextMatch& prompt, const QString& answer)
{
    return addAnswered(DialogKind::InputQuery, prompt, answer);
}

DialogExpectation& ScriptedDialogs::expectInputCancel(const TextMatch& prompt)
{
    // No input is stored, so answerText reports Cancel and returns nullopt.
    return add(DialogKind::InputQuery, prompt);
}

DialogExpectation& ScriptedDialogs::expectMsg(const TextMatch& text)
{
    return add(DialogKind::ShowMsg, text);
}

DialogExpectation& ScriptedDialogs::expectOpenFile(const TextMatch& name, const QString& path)
{
    return addAnswered(DialogKind::OpenFile, name, path);
}

DialogExpectation& ScriptedDialogs::expectSaveFile(const TextMatch& name, const QString& path)
{
    return addAnswered(DialogKind::SaveFile, name, path);
}

DialogExpectation& ScriptedDialogs::expectOpenFileCancel(const TextMatch& name)
{
    return add(DialogKind::OpenFile, name);
}

DialogExpectation& ScriptedDialogs::expectSaveFileCancel(const TextMatch& name)
{
    return add(DialogKind::SaveFile, name);
}

QString ScriptedDialogs::nextDescription() const
{
    // Added to failure messages to show what the script expected instead.
    return script_.empty() ? QStringLiteral("nothing is scripted") : QStringLiteral("next scripted: ") + script_.front().describe();
}

void ScriptedDialogs::fail(const QString& message, const char* file, int line)
{
    // Every failure is kept in failures_, even when a handler or QTest reports it.
    failures_.append(message);
    // A handler set by the test takes every failure, and QTest is not told.
    if (handler_) {
        handler_(message);
        return;
    }
    // Outside a running test function, qFail has no test to fail, so the message goes to the
    // warning log.
    if (QTest::runningTest() && QTest::currentTestFunction()) {
        if (!QTest::currentTestFailed()) // one failure per test is enough; the rest are in failures()
            QTest::qFail(qPrintable(QStringLiteral("ScriptedDialogs: ") + message), file, line);
    } else {
        qWarning("ScriptedDialogs: %s", qPrintable(message));
    }
}

void ScriptedDialogs::showMsg(const QString& text)
{
    DialogCall call;
    call.kind = DialogKind::ShowMsg;
    call.text = text;
    // A message that does not match the front is recorded without a failure and the script stays
    // where it is, so a scripted showMsg is consumed only when it is next in line.
    if (!script_.empty() && script_.front().matches(call)) {
        script_.pop_front();
        call.scripted = true;
    }
    calls_.append(call);
}

DlgButton ScriptedDialogs::messageBox(DlgIcon icon, const QString& caption, const QString& text,
                                      const QList<DlgButton>& buttons)
{
    // Runs before matching, so the hook sees the state at the moment the box opens.
    if (beforeBox)
        beforeBox();
    DialogCall call;
    call.kind = DialogKind::MessageBox;
    call.icon = icon;
    call.caption = caption;
    call.text = text;
    call.buttons = buttons;
    if (script_.empty() || !script_.front().matches(call)) {
        calls_.append(call);
        fail(QStringLiteral("unscripted ") + call.describe() + QStringLiteral("; ") + nextDescription());
        // The script is not advanced, so the same expectation waits for the next box.
        return DlgButton::None;
    }
    // The matching expectation is consumed even when its answer is not offered, so later boxes
    // meet the next expectation.
    const DlgButton answer = script_.front().answer_;
    script_.pop_front();
    call.scripted = true;
    // Answering Yes to a box that offers only Ok and Cancel fails and returns None.
    if (!buttons.contains(answer)) {
        calls_.append(call);
        fail(QStringLiteral("the scripted answer ") + buttonName(answer) + QStringLiteral(" is not offered by ") + call.describe());
        return DlgButton::None;
    }
    call.answer = answer;
    calls_.append(call);
    return answer;
}

std::optional<QString> ScriptedDialogs::inputQuery(const QString& caption, const QString& prompt, const QString& initial)
{
    DialogCall call;
    call.kind = DialogKind::InputQuery;
    call.caption = caption;
    call.text = prompt;
    call.initial = initial;
    return answerText(call);
}

std::optional<QString> ScriptedDialogs::openFileName(const FileDialogRequest& request)
{
    return answerText(fileCall(DialogKind::OpenFile, request));
}

std::optional<QString> ScriptedDialogs::saveFileName(const FileDialogRequest& request)
{
    return answerText(fileCall(DialogKind::SaveFile, request));
}

std::optional<QString> ScriptedDialogs::answerText(DialogCall call)
{
    // Unlike showMsg, an input or file dialog that does not match fails and returns nullopt, the
    // same as a cancel; the script is not advanced.
    if (script_.empty() || !script_.front().matches(call)) {
        calls_.append(call);
        fail(QStringLiteral("unscripted ") + call.describe() + QStringLiteral("; ") + nextDescription());
        return std::nullopt;
    }
    call.input = script_.front().input_;
    // An expectation without input_ stands for Cancel; the button only records which way the call
    // went.
    call.answer = call.input ? DlgButton::Ok : DlgButton::Cancel;
    call.scripted = true;
    script_.pop_front();
    calls_.append(call);
    return call.input;
}

namespace {
class ScriptedProgressWindow final : public ProgressWindow {
public:
    ScriptedProgressWindow(std::shared_ptr<ProgressRecord> record, std::optional<int> cancelAt)
        : record_(std::move(record)), cancelAt_(cancelAt)
    {
    }
    // The record is shared with progress_, so the test can see that the window closed after it is
    // gone.
    ~ScriptedProgressWindow() override { record_->open = false; }
    void setDone(int done) override
    {
        record_->done.append(done);
        // Cancellation stays set once done reaches the scripted point: with cancelAt 5, setDone(3)
        // and then setDone(6) leave done as [3, 6], with cancelled true from the second call on.
        if (cancelAt_ && done >= *cancelAt_)
            record_->cancelled = true;
    }
    bool cancelled() const override { return record_->cancelled; }

private:
    std::shared_ptr<ProgressRecord> record_;
    std::optional<int> cancelAt_;
};
} // namespace

std::unique_ptr<ProgressWindow> ScriptedDialogs::progress(const QString& caption, int total)
{
    auto record = std::make_shared<ProgressRecord>();
    record->caption = caption;
    record->total = total;
    progress_.append(record);
    std::optional<int> cancelAt;
    // Cancel points go to windows in the order they open; windows opened after the points run out
    // are never cancelled.
    if (!cancelAt_.empty()) {
        cancelAt = cancelAt_.front();
        cancelAt_.pop_front();
    }
    return std::make_unique<ScriptedProgressWindow>(std::move(record), cancelAt);
}

void ScriptedDialogs::cancelProgressAt(int done)
{
    verified_ = false;
    cancelAt_.push_back(done);
}

QList<ProgressRecord> ScriptedDialogs::progressWindows() const
{
    QList<ProgressRecord> records;
    for (const auto& record : progress_)
        records.append(*record);
    return records;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList texts;
    for (const DialogCall& c : calls_)
        if (c.kind == DialogKind::ShowMsg)
            texts.append(c.text);
    return texts;
}

bool ScriptedDialogs::shown(const QString& part) const
{
    return shown(TextMatch::contains(part));
}

bool ScriptedDialogs::shown(const TextMatch& match) const
{
    for (const DialogCall& c : calls_)
        if (c.kind == DialogKind::ShowMsg && match.matches(c.text))
            return true;
    return false;
}

QList<DialogCall> ScriptedDialogs::questions() const
{
    QList<DialogCall> result;
    for (const DialogCall& c : calls_)
        if (c.kind != DialogKind::ShowMsg)
            result.append(c);
    return result;
}

bool ScriptedDialogs::verifyDone(const char* file, int line)
{
    verified_ = true;
    if (script_.empty() && cancelAt_.empty())
        return true;
    // Counts both queues: one unused cancel point and two expectations give "3 scripted call(s)
    // were not made:", then each item, then every call made.
    QString message = QStringLiteral("%1 scripted call(s) were not made:").arg(script_.size() + cancelAt_.size());
    for (const int done : cancelAt_)
        message += QStringLiteral("\n   Cancel in a progress window at %1 done").arg(done);
    for (const DialogExpectation& e : script_)
        message += QStringLiteral("\n   ") + e.describe();
    if (!calls_.isEmpty()) {
        message += QStringLiteral("\n calls made:");
        for (const DialogCall& c : calls_)
            message += QStringLiteral("\n   ") + c.describe();
    }
    fail(message, file, line);
    return false;
}

void ScriptedDialogs::clearRecord()
{
    // Clears only what was recorded; the script and the cancel points stay, so verifyDone still
    // sees them.
    calls_.clear();
    progress_.clear();
    failures_.clear();
}
