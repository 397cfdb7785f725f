// The file dialogs the member sees: what they offer, the suffix a typed name gets, Cancel, and that
// none opens once the shutdown has begun; the progress window of a long command and its Cancel.
#include "core/AppException.h"
#include "core/window/QtDialogs.h"
#include "tests/support/ModalAnswer.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestQtDialogs : public QObject {
    Q_OBJECT

private slots:
    void saveDialogOffersWhatItIsGiven();
    void openDialogCancelled();
    void noFileDialogDuringShutdown();
    void progressWindowCountsAndCancels();
};

void TestQtDialogs::saveDialogOffersWhatItIsGiven()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ModalAnswer answer(QStringLiteral("SaveDialog3"));
    QString title;
    QString directory;
    QString suffix;
    QStringList filters;
    bool save = false;
    bool confirmsOverwrite = false;
    answer.then([&](QDialog& window) {
        auto& dialog = static_cast<QFileDialog&>(window);
        title = dialog.windowTitle();
        directory = dialog.directory().absolutePath();
        suffix = dialog.defaultSuffix();
        filters = dialog.nameFilters();
        save = dialog.acceptMode() == QFileDialog::AcceptSave;
        confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        dialog.selectFile(QStringLiteral("analysis"));
        static_cast<QDialog&>(dialog).accept(); // as its Save button does
    });

    QtDialogs dialogs;
    const std::optional<QString> chosen = dialogs.saveFileName(
        {QStringLiteral("SaveDialog3"), QStringLiteral("Where to?"), folder.path(), QStringLiteral("csv"),
         {QStringLiteral("CSV file (*.csv)"), QStringLiteral("Any file (*)")}});

    QCOMPARE(answer.acted(), 1);
    QCOMPARE(title, QStringLiteral("Where to?"));
    QCOMPARE(directory, folder.path());
    QCOMPARE(suffix, QStringLiteral("csv"));
    QCOMPARE(filters, (QStringList{QStringLiteral("CSV file (*.csv)"), QStringLiteral("Any file (*)")}));
    QVERIFY(save);
    QVERIFY(confirmsOverwrite);
    QCOMPARE(chosen, std::optional<QString>(folder.filePath(QStringLiteral("analysis.csv"))));
}

void TestQtDialogs::openDialogCancelled()
{
    ModalAnswer answer(QStringLiteral("OpenDialog1"));
    bool existingOnly = false;
    answer.then([&](QDialog& window) {
        auto& dialog = static_cast<QFileDialog&>(window);
        existingOnly = dialog.fileMode() == QFileDialog::ExistingFile && dialog.acceptMode() == QFileDialog::AcceptOpen;
        dialog.reject();
    });

    QtDialogs dialogs;
    QCOMPARE(dialogs.openFileName({QStringLiteral("OpenDialog1"), QString(), QString(), QStringLiteral("txt"), {}}),
             std::nullopt);
    QCOMPARE(answer.acted(), 1);
    QVERIFY(existingOnly);
}

void TestQtDialogs::noFileDialogDuringShutdown()
{
    ModalAnswer answer(QStringLiteral("SaveDialog2"));
    QStringList reports;
    setShutdownReportSink([&](const QString& text) { reports.append(text); });
    QtDialogs dialogs;
    const std::optional<QString> chosen = dialogs.saveFileName({QStringLiteral("SaveDialog2"), {}, {}, {}, {}});
    setShutdownReportSink(nullptr);
    QCOMPARE(chosen, std::nullopt);
    // A dialog would have been closed by the answer, and counted.
    QCOMPARE(answer.unanswered(), 0);
}

void TestQtDialogs::progressWindowCountsAndCancels()
{
    QtDialogs dialogs;
    std::unique_ptr<ProgressWindow> progress = dialogs.progress(QStringLiteral("Paste files"), 3);
    QPointer<QProgressDialog> window;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("progressWindow"))
            window = qobject_cast<QProgressDialog*>(widget);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Paste files"));
    QCOMPARE(window->windowModality(), Qt::ApplicationModal);
    QCOMPARE(window->maximum(), 3);
    progress->setDone(2);
    QCOMPARE(window->value(), 2);
    QVERIFY(!progress->cancelled());
    auto* cancel = window->findChild<QPushButton*>();
    QVERIFY(cancel);
    cancel->click();
    QVERIFY(progress->cancelled());
    // The last count does not close it: the command does, when it is done with it.
    progress->setDone(3);
    QVERIFY(window);
    progress.reset();
    QVERIFY(!window);
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
