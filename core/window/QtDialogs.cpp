/*
 * Implements the program's Dialogs interface with Qt windows, translating DlgButton and DlgIcon to
 * and from QMessageBox values. Messages go to the message window once it exists, and to a message
 * box before that. While a shutdown report sink is set, messages, questions and file dialogs open
 * no window. Messages and questions hand their text to reportDuringShutdown, and progress falls
 * back to the base Dialogs implementation. Each window is parented to the active window.
 */
#include "core/window/QtDialogs.h"

#include "core/AppException.h"
#include "core/Translations.h"
#include "core/window/StayOnTop.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>

namespace {

QMessageBox::StandardButton toStandard(DlgButton button)
{
    // DlgButton::None has no QMessageBox counterpart and maps to NoButton.
    switch (button) {
    case DlgButton::Ok: return QMessageBox::Ok;
    case DlgButton::Cancel: return QMessageBox::Cancel;
    case DlgButton::Yes: return QMessageBox::Yes;
    case DlgButton::No: return QMessageBox::No;
    case DlgButton::None: break;
    }
    return QMessageBox::NoButton;
}

DlgButton fromStandard(int button)
{
    // QMessageBox::exec returns the standard button value that was pressed; any value not listed
    // here reads as None.
    switch (button) {
    case QMessageBox::Ok: return DlgButton::Ok;
    case QMessageBox::Cancel: return DlgButton::Cancel;
    case QMessageBox::Yes: return DlgButton::Yes;
    case QMessageBox::No: return DlgButton::No;
    default: return DlgButton::None;
    }
}

QMessageBox::Icon toIcon(DlgIcon icon)
{
    switch (icon) {
    case DlgIcon::Information: return QMessageBox::Information;
    case DlgIcon::Warning: return QMessageBox::Warning;
    // The Error icon is shown as Qt's Critical icon.
    case DlgIcon::Error: return QMessageBox::Critical;
    case DlgIcon::Question: return QMessageBox::Question;
    case DlgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

constexpr int progressAfterMs = 500; // a command done sooner shows no window

class QtProgressWindow final : public ProgressWindow {
public:
    // The range is 0 to at least 1, so a total of 0 still gives an ordinary bar rather than Qt's
    // busy indicator.
    QtProgressWindow(const QString& caption, int total)
        : total_(total), dialog_(QString(), QProgressDialog::tr("Cancel"), 0, qMax(total, 1), QApplication::activeWindow())
    {
        dialog_.setObjectName(QStringLiteral("progressWindow"));
        dialog_.setWindowTitle(caption);
        // Only Cancel may be pressed while the command goes on: the window the command works on
        // must not start another one in the middle of it.
        dialog_.setWindowModality(Qt::ApplicationModal);
        // With auto reset and auto close off, reaching the total neither hides nor resets the
        // window; it stays until this object, and with it dialog_, is destroyed.
        dialog_.setAutoReset(false);
        dialog_.setAutoClose(false);
        dialog_.setMinimumDuration(progressAfterMs);
        // Puts "0 of total" on the label before the first report.
        setDone(0);
    }
    void setDone(int done) override
    {
        // For example, done 3 and total 10 fill msg742's two placeholders with "3" and "10".
        dialog_.setLabelText(trFmt(QStringLiteral("msg742"), {QString::number(done), QString::number(total_)}));
        dialog_.setValue(done); // once shown, lets the window paint and take the Cancel
    }
    // Reads wasCanceled; with auto reset off, reaching the total does not clear the flag.
    bool cancelled() const override { return dialog_.wasCanceled(); }

private:
    int total_;
    QProgressDialog dialog_;
};

std::optional<QString> runFileDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode)
{
    // During shutdown, no file dialog opens and the answer is the same as a cancel.
    if (shutdownReportSinkSet())
        return std::nullopt;
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.folder);
    dialog.setObjectName(request.name);
    dialog.setAcceptMode(mode);
    // Saving asks before an existing file is replaced: Qt's default, kept on purpose.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // A rejected dialog, or one with no selection, gives no name; otherwise the first selected
    // file is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

void QtDialogs::showMsg(const QString& text)
{
    if (shutdownReportSinkSet()) {
        reportDuringShutdown(text);
        return;
    }
    // The message window queues a message that arrives while another one is showing.
    if (stayOnTop) {
        stayOnTop->showMessage(text);
        return;
    }
    messageBox(DlgIcon::Information, appTitle(), text, {DlgButton::Ok});
}

DlgButton QtDialogs::messageBox(DlgIcon icon, const QString& caption, const QString& text,
                                const QList<DlgButton>& buttons)
{
    if (shutdownReportSinkSet()) {
        reportDuringShutdown(caption + QStringLiteral(": ") + text);
        return DlgButton::None;
    }
    // The box starts with no buttons; each requested button is added in order, and the first is
    // the default. For example, {Yes, No} makes Yes the default.
    QMessageBox box(toIcon(icon), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    // Plain text makes any markup in caption or message show literally.
    box.setTextFormat(Qt::PlainText);
    for (DlgButton b : buttons)
        box.addButton(toStandard(b));
    if (!buttons.isEmpty())
        box.setDefaultButton(toStandard(buttons.first()));
    const int pressed = box.exec();
    // Closing the box with Escape or the title bar answers its cancel or no button, if any.
    return fromStandard(pressed);
}

std::optional<QString> QtDialogs::inputQuery(const QString& caption, const QString& prompt,
                                             const QString& initial)
{
    bool ok = false;
    const QString value = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                                QLineEdit::Normal, initial, &ok);
    // Cancel gives no value; OK with an empty field gives an empty string.
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QString> QtDialogs::openFileName(const FileDialogRequest& request)
{
    return runFileDialog(request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::saveFileName(const FileDialogRequest& request)
{
    return runFileDialog(request, QFileDialog::AcceptSave);
}

std::unique_ptr<ProgressWindow> QtDialogs::progress(const QString& caption, int total)
{
    // During shutdown, the base Dialogs implementation supplies the progress object instead of a
    // Qt window.
    if (shutdownReportSinkSet())
        return Dialogs::progress(caption, total);
    return std::make_unique<QtProgressWindow>(caption, total);
}
