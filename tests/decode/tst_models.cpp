// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/models.h"
#include "decode/types.h"

#include <QTest>

class TestModels : public QObject {
    Q_OBJECT
private slots:
    void settingsNameFindsItsModel_data();
    void settingsNameFindsItsModel();
    void unknownNamesAndIndexes();
};

void TestModels::settingsNameFindsItsModel_data() {
    QTest::addColumn<int>("model");
    for (int i = 0; i < modelCount(); ++i)
        QTest::newRow(modelAt(i).settingsName) << i;
}

void TestModels::settingsNameFindsItsModel() {
    QFETCH(int, model);
    const ModelInfo& m = modelAt(model);
    QCOMPARE(findModelBySettingsName(QString::fromLatin1(m.settingsName)).value_or(-1), model);
    // Only the shell families have a "capture" command whose size the table must know.
    QCOMPARE(m.protocol == WireProtocol::V2Binary, m.family == InstrumentFamily::V2);
    QVERIFY(m.frame.pixelBytes() > 0);
    QCOMPARE(m.smallScreen, m.width() <= 480);
    // Identification finds a model by its family and screen: each is the only one of both, but
    // for the NanoVNA-F layouts, which only their frames tell apart, and the SV models, which
    // only their names in "info" do.
    const std::optional<int> byFamily = findModel(m.family, QSize(m.width(), m.height()));
    if (m.family == InstrumentFamily::NanoVnaF || m.family == InstrumentFamily::Sysjoint)
        QVERIFY(!byFamily);
    else
        QCOMPARE(byFamily.value_or(-1), model);
    // A name that identifies a model is no other model's.
    for (int other = 0; m.infoName && other < modelCount(); ++other)
        if (other != model && modelAt(other).infoName)
            QVERIFY(!QByteArray(modelAt(other).infoName).contains(m.infoName));
}

void TestModels::unknownNamesAndIndexes() {
    // The names of the settings file are matched exactly, as stored files rely on them.
    QVERIFY(!findModelBySettingsName(QStringLiteral("tinysa ultra")));
    QVERIFY(!findModelBySettingsName(QStringLiteral("V2 ")));
    QVERIFY_THROWS_EXCEPTION(PanelError, modelAt(modelCount()));
    QVERIFY_THROWS_EXCEPTION(PanelError, modelAt(-1));
}

QTEST_MAIN(TestModels)
#include "tst_models.moc"
