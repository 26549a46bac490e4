// SPDX-License-Identifier: GPL-3.0-or-later
// "Instrument files..." in the window against the stand-in's SD card: the list with the dates
// the names tell, the thumbnail, opening a screenshot as the picture (one undoable step), saving
// byte for byte, deleting after the question, and a cancelled fetch after which a capture works.
#include "support/testutil.h"
#include "support/windowfixture.h"

#include "app/ui/instrumentfilesdialog.h"
#include "fake_instrument.h"
#include "sdcard.h"
#include "support/heardstandin.h"
#include "support/testscreens.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {
constexpr int timeoutMs = 20000;

} // namespace

// Qt Test runs init() before and cleanup() after every test function and data row. m_dialog and
// m_list are borrowed from the window in m_fx and must not be used once that is gone.
class TestInstrumentFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fx;
    std::unique_ptr<FakeInstrument> m_vna;
    QStringList m_heard;
    InstrumentFilesDialog* m_dialog = nullptr;
    QTreeWidget* m_list = nullptr;

    // A failed check in here returns only from this helper, so each caller must ask
    // currentTestFailed() before it uses the members. A byteRate other than 0 slows the replies,
    // for tests that have to act in the middle of a transfer.
    void openFiles(StandInFamily family, double byteRate = 0) {
        m_fx = std::make_unique<WindowFixture>();
        // Written before create(), because the window takes its settings when it is made. With
        // Resize=0 the picture can be compared pixel for pixel with the instrument's screen.
        m_fx->writeIni("[VNA type]\r\nType=H 4\r\n[Picture]\r\nResize=0\r\n");
        m_fx->create();
        QVERIFY(m_fx->show());
        FakeInstrument::Options options;
        options.family = family;
        options.byteRate = byteRate;
        m_vna = startHeardStandIn(options, &m_heard);
        m_fx->openPort(m_vna->DevicePath());
        // The button in the status bar carries the action the menu lists.
        auto* button = m_fx->child<QToolButton>("instrumentFilesButton");
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->defaultAction(), m_fx->child<QAction>("instrumentFilesAction"));
        QCOMPARE(button->text(), QStringLiteral("Instrument files..."));
        button->click();
        // The click has returned with the dialog still open, so the test can go on working with
        // both windows.
        m_dialog = m_fx->child<InstrumentFilesDialog>("instrumentFilesDialog");
        QVERIFY(m_dialog && m_dialog->isVisible());
        m_list = m_dialog->findChild<QTreeWidget*>(QStringLiteral("fileList"));
        QTRY_COMPARE_WITH_TIMEOUT(m_list->topLevelItemCount(), int(card().files().size()), timeoutMs);
    }

    // The card as it is now, so a file deleted through the window is missing here too. The result
    // is dereferenced unchecked: use it only with a family that has a card.
    const SdCard& card() const { return *m_vna->Firmware().card(); }
    template <typename T> T* part(const char* name) const {
        return m_dialog->findChild<T*>(QString::fromLatin1(name));
    }
    QString status() const { return part<QLabel>("statusLabel")->text(); }
    // Matches the whole name, ignoring case, and expects exactly one row. The selection is cleared
    // first so that the buttons act on this file alone.
    void select(const QString& name) {
        const auto items = m_list->findItems(name, Qt::MatchFixedString);
        QCOMPARE(items.size(), 1);
        m_list->clearSelection();
        m_list->setCurrentItem(items.first());
    }

private slots:
    void init() { m_heard.clear(); }
    void cleanup() {
        m_dialog = nullptr;
        m_fx.reset();
        m_vna.reset();
    }

    void listsOpensAndUndoes() {
        openFiles(StandInFamily::NanoVnaH4);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_list->topLevelItem(0)->text(0), QStringLiteral("VNA_250102_101112.bmp"));
        // 480 x 320 pixels of two bytes are 307200, which leaves 122 for the BMP's headers. The
        // number is formatted with the locale, as its separators differ between machines.
        QCOMPARE(m_list->topLevelItem(0)->text(1), QLocale().toString(307322));
        QCOMPARE(m_list->topLevelItem(0)->text(2), QStringLiteral("2025-01-02 10:11:12"));
        // The first screenshot is selected and fetched for its look.
        QTRY_VERIFY_WITH_TIMEOUT(!part<QLabel>("thumbnail")->pixmap().isNull(), timeoutMs);
        const QImage before = m_fx->picture();
        part<QPushButton>("openButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->picture(), savedAs565(m_vna->Screen()), timeoutMs);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join(u'\n')));
        // One step back is the picture before.
        m_dialog->close();
        // The shortcut reaches only an active window, and the dialog was the active one until now.
        m_fx->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_fx->window()));
        QTest::keySequence(&m_fx->window(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(m_fx->picture(), before);

        // The TIFF opens as well, through our own reader.
        m_fx->child<QAction>("instrumentFilesAction")->trigger();
        // The dialog pointer from openFiles is still in use, so closing must only hide the dialog,
        // not delete it.
        QTRY_COMPARE_WITH_TIMEOUT(m_list->topLevelItemCount(), int(card().files().size()), timeoutMs);
        select(QStringLiteral("VNA_250102_101602.tif"));
        // The undo has put the earlier picture back, so the match below cannot come from the BMP
        // opened before.
        part<QPushButton>("openButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->picture(), savedAs565(m_vna->Screen()), timeoutMs);
        // A trace is no picture.
        select(QStringLiteral("VNA_250102_101544.s1p"));
        QVERIFY(!part<QPushButton>("openButton")->isEnabled());
    }

    void savesAllByteForByteWithoutReplacingTheUsers_data() {
        QTest::addColumn<bool>("askedAgain");
        QTest::newRow("once") << false;
        // "Instrument files..." chosen again while the files come: none of them is dropped.
        QTest::newRow("the window asked for again meanwhile") << true;
    }
    void savesAllByteForByteWithoutReplacingTheUsers() {
        QFETCH(bool, askedAgain);
        openFiles(StandInFamily::TinySaUltra, askedAgain ? 200000 : 0);
        if (QTest::currentTestFailed())
            return;
        const QString folder = m_fx->path(QStringLiteral("card"));
        QVERIFY(QDir().mkpath(folder));
        // A file of the user's that happens to have an instrument file's name stays as it is.
        const QString first = card().files().front().name;
        QVERIFY(WriteWholeFile(QDir(folder).filePath(first), "the user's own"));
        // The answer is arranged before the click that brings up the folder dialog.
        AnswerFileDialog(part<QFileDialog>("folderDialog"), folder);
        part<QPushButton>("saveAllButton")->click();
        if (askedAgain)
            m_fx->child<QToolButton>("instrumentFilesButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            status().startsWith(QStringLiteral("Saved %1 files").arg(card().files().size())), timeoutMs);
        // The file whose name was taken is expected under the next free one, x.bmp becoming
        // x-2.bmp. The suffix is spelled out here, so the card's first file has to be a .bmp.
        for (const SdCard::File& f : card().files()) {
            const QString path =
                f.name == first
                    ? QDir(folder).filePath(QFileInfo(first).completeBaseName() + QStringLiteral("-2.bmp"))
                    : QDir(folder).filePath(f.name);
            QCOMPARE(ReadWholeFile(path), f.bytes);
        }
        QCOMPARE(ReadWholeFile(QDir(folder).filePath(first)), QByteArray("the user's own"));
    }

    void deletesAfterTheQuestion() {
        openFiles(StandInFamily::NanoVnaH);
        if (QTest::currentTestFailed())
            return;
        const QString name = QStringLiteral("5A2251EF.BMP");
        select(name);
        auto* question = part<QMessageBox>("deleteQuestion");
        // The click below does not return until the question is answered. The timer is therefore
        // set first and fires inside the question's own event loop.
        QTimer::singleShot(0, question, [question] { question->button(QMessageBox::Cancel)->click(); });
        part<QPushButton>("deleteButton")->click();
        QVERIFY(card().find(name));
        // After Cancel the command must not even have been sent, which the card alone would not
        // tell.
        QVERIFY(m_heard.filter(QStringLiteral("sd_delete")).isEmpty());

        QTimer::singleShot(0, question, [question] { question->button(QMessageBox::Yes)->click(); });
        // The row is still selected after the Cancel, so the same file is asked about again.
        part<QPushButton>("deleteButton")->click();
        QVERIFY(question->text().contains(name));
        QTRY_VERIFY_WITH_TIMEOUT(!card().find(name), timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_list->findItems(name, Qt::MatchFixedString).isEmpty(), timeoutMs);
        QCOMPARE(m_list->topLevelItemCount(), int(card().files().size()));
    }

    // Sets itself up without openFiles, which would wait for as many rows as the card has files,
    // and this family has no card.
    void basicTinySaSaysItHasNoCard() {
        m_fx = std::make_unique<WindowFixture>();
        m_fx->create();
        FakeInstrument::Options options;
        options.family = StandInFamily::TinySa;
        m_vna = std::make_unique<FakeInstrument>(options);
        m_vna->Start();
        m_fx->openPort(m_vna->DevicePath());
        m_fx->child<QAction>("instrumentFilesAction")->trigger();
        m_dialog = m_fx->child<InstrumentFilesDialog>("instrumentFilesDialog");
        QTRY_VERIFY_WITH_TIMEOUT(m_dialog->findChild<QLabel*>(QStringLiteral("statusLabel"))
                                     ->text()
                                     .contains("no SD card commands"),
                                 timeoutMs);
        QCOMPARE(m_dialog->findChild<QTreeWidget*>(QStringLiteral("fileList"))->topLevelItemCount(), 0);
    }

    void cancelledFetchThenCapture() {
        // A screenshot of 307322 bytes at 150000 a second takes about two seconds, time enough to
        // cancel it on the way.
        openFiles(StandInFamily::NanoVnaH4, 150000);
        if (QTest::currentTestFailed())
            return; // a screenshot takes two seconds
        // The first screenshot's thumbnail fetch is under way.
        QTRY_VERIFY_WITH_TIMEOUT(part<QProgressBar>("progressBar")->value() >= 10, timeoutMs);
        auto* cancel = part<QPushButton>("cancelButton");
        QVERIFY(cancel->isEnabled());
        cancel->click();
        QTRY_VERIFY_WITH_TIMEOUT(status().startsWith(QStringLiteral("Cancelled")), timeoutMs);
        QCOMPARE(part<QLabel>("thumbnail")->pixmap().isNull(), true);
        QTest::mouseClick(m_fx->child<QPushButton>("captureButton"), Qt::LeftButton);
        // Bytes left over from the cancelled file must not end up in this picture. The screen is
        // converted first because QImage's comparison also looks at the format.
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->picture(), m_vna->Screen().convertToFormat(QImage::Format_RGB32),
                                  timeoutMs);
        QVERIFY2(m_fx->statusText().contains(QStringLiteral("480 x 320, compressed")),
                 qPrintable(m_fx->statusText()));
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join(u'\n')));
    }

    // The window goes, with its session, while a file is still coming.
    void windowDestroyedMidFetch() {
        openFiles(StandInFamily::NanoVnaH4, 150000);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(part<QProgressBar>("progressBar")->value() >= 10, timeoutMs);
        m_dialog = nullptr;
        m_fx.reset();
        // Runs the event loop a little longer, so that anything still due from the broken-off
        // fetch arrives while the test is watching.
        QTest::qWait(100);
        QVERIFY(m_vna->Connected());
    }

    void liveEndsForTheCard() {
        openFiles(StandInFamily::NanoVnaH4);
        if (QTest::currentTestFailed())
            return;
        m_fx->child<QPushButton>("liveButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.contains(QStringLiteral("refresh on")), timeoutMs);
        // Cleared once live mode runs, so that the first entry is what the refresh of the list
        // sends.
        m_heard.clear();
        part<QPushButton>("refreshButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.contains(QStringLiteral("sd_list")), timeoutMs);
        QCOMPARE(m_heard.first(), QStringLiteral("refresh off"));
        // Listed again, and the first screenshot fetched for its look.
        QTRY_VERIFY2_WITH_TIMEOUT(status().startsWith(QStringLiteral("Fetched VNA_250102_101112.bmp")),
                                  qPrintable(status()), timeoutMs);
        // The whole list is compared, so an extra command or another order fails as well.
        QCOMPARE(m_heard, (QStringList{"refresh off", "sd_list", "sd_read VNA_250102_101112.bmp"}));
        QVERIFY(!m_fx->child<QPushButton>("liveButton")->isChecked());
    }
};

QTEST_MAIN(TestInstrumentFiles)
#include "tst_instrumentfiles.moc"
