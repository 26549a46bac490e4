// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settingslocation.h"
#include "support/readonlydir.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

class TestSettingsLocation : public QObject {
    Q_OBJECT

private slots:
    void choosesFolder_data() {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("beside");
        QTest::newRow("writable program folder keeps settings beside it") << "bin" << false << true;
        QTest::newRow("read-only program folder moves them to the config folder") << "bin" << true << false;
        QTest::newRow("missing program folder moves them to the config folder") << "gone" << false << false;
    }
    void choosesFolder() {
        QFETCH(QString, programFolder);
        QFETCH(bool, readOnly);
        QFETCH(bool, beside);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("bin")));
        const QString exeDir = root.filePath(programFolder);
        // Two levels that do not exist yet: the whole chain must be made.
        const QString configDir = root.filePath(QStringLiteral("home/.config/PanelSnap"));

        QString path;
        {
            std::optional<ReadOnlyDir> locked;
            if (readOnly)
                locked.emplace(exeDir);
            path = settingsFilePath(exeDir, configDir);
        }

        const QString expectedDir = beside ? exeDir : configDir;
        QCOMPARE(path, QDir(expectedDir).filePath(QStringLiteral("PanelSnap.ini")));
        QCOMPARE(QDir(configDir).exists(), !beside);
        // Finding out must leave nothing behind in either folder.
        if (QDir(exeDir).exists())
            QVERIFY(QDir(exeDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void unmakeableConfigFolderStillNamesIt() {
        // The later write reports the failure; the choice itself must not fall back silently
        // to the read-only folder.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("bin")));
        const QString exeDir = root.filePath(QStringLiteral("bin"));
        const QString configDir = QDir(exeDir).filePath(QStringLiteral("config"));
        ReadOnlyDir locked(exeDir);
        QCOMPARE(settingsFilePath(exeDir, configDir),
                 QDir(configDir).filePath(QStringLiteral("PanelSnap.ini")));
        QVERIFY(!QDir(configDir).exists());
    }

    void thisProgramUsesItsOwnFolder() {
        // The test binary's build folder is writable, as a portable copy's folder is.
        QCOMPARE(settingsFilePath(),
                 QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("PanelSnap.ini")));
    }
};

QTEST_GUILESS_MAIN(TestSettingsLocation)
#include "tst_settingslocation.moc"
