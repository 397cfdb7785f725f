#pragma once
#include "admin/OrgCodeHost.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The organisation-code window: the member picks a code used before, or types another, and the
// service confirms it (or creates the organisation) before the main window switches to it. It is
// made once at start and keeps its fields between uses, except the code box, which the opener sets.
// It reaches the main window only through its host.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(OrgCodeHost& host, QWidget* parent = nullptr);
    ~TForm3() override;

    // Shows the window modally with the codes used before in its list and `code` in the box;
    // QDialog::Accepted once a code was confirmed.
    int ask(const QString& code);

    void FormShow();
    void createChkClick(bool checked);
    // Checks the fields, then the code with the service: a confirmed code is put in use and the
    // window closes; a refused one is explained and the window stays.
    void Button1Click();

    QLabel* orgcodehelp = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* orgnames = nullptr;
    QCheckBox* createChk = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* fullownernameEdit = nullptr;
    QPushButton* Button1 = nullptr;
    QToolButton* helpButton = nullptr; // the title bar's "?" is missing under many window managers

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The list: the codes of the session, the one in use selected.
    void fillCodes();

    OrgCodeHost& host_;
};

// The single organisation-code window; null before it is made and after it is gone.
extern TForm3* Form3;

// The organisation-code window; one owned by `owner` is made when the program has none yet.
[[nodiscard]] TForm3& orgCodeWindow(OrgCodeHost& host, QWidget* owner);

// Opens the organisation-code window on the code in use; before a login the member is told to log
// in first.
void showOrgCodeWindow(OrgCodeHost& host, QWidget* owner);
