#include "TestEnvironment.h"
#include "model/FileItem.h"
#include "model/Lang.h"
#include "model/Place.h"
#include "model/TarrowStrings.h"
#include "model/ViewMode.h"
#include "platform/Settings.h"

#include <QGuiApplication>
#include <QSettings>

class ValuesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void translationTableHasEveryPair()
    {
        QCOMPARE(TarrowStrings::en().size(), 132);
    }

    void placesCompareSearchQueriesUnderCanonicalEquivalence()
    {
        const QString composed = QStringLiteral("Relat\u00F3rio");
        const QString decomposed = QStringLiteral("Relato\u0301rio");
        QVERIFY(Place::search(composed, QStringLiteral("/a")) == Place::search(decomposed, QStringLiteral("/a")));
        QCOMPARE(qHash(Place::search(composed, QStringLiteral("/a"))), qHash(Place::search(decomposed, QStringLiteral("/a"))));
        QVERIFY(Place::search(composed, QStringLiteral("/a")) != Place::search(composed, QStringLiteral("/b")));
        QVERIFY(Place::search(QStringLiteral("rel"), QStringLiteral("/a")) != Place::search(QStringLiteral("Rel"), QStringLiteral("/a")));
    }

    void viewModeRawValuesAreCaseSensitive()
    {
        QVERIFY(!ViewMode::fromRawValue(QStringLiteral("Details")));
        QCOMPARE(ViewMode::fromRawValue(QStringLiteral("largeIcons")).value(), ViewMode(ViewMode::largeIcons));
    }
};

PELMORA_TEST_MAIN(ValuesTest)
#include "tst_values.moc"
