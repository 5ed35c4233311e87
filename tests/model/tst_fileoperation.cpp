/*
 * Checks FileOperation, the record of a copy's or a move's progress. It covers how the record
 * words the time left from bytes left and speed in pt and en, and how it reads a total of zero or
 * one not yet known. It also covers how the figures a worker writes reach the readable values. A
 * worker sets doneBytes or currentBytes and calls publish(); bytesLeft and fraction change only
 * when that delivery arrives, so the tests wait with QTRY. A publish too close behind the last is
 * put off, and finish() delivers the put-off figures before it announces the end.
 */
#include "TestEnvironment.h"
#include "model/FileOperation.h"
#include "model/Lang.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QThread>

class FileOperationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows switch the language, so it is reset after each test.
    void cleanup() { Lang::setPreferredLanguagesForTesting(std::nullopt); }

    void remainingText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("bytesLeft");
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("expected");

        QTest::newRow("nothing left") << "pt" << qint64(0) << 5000.0 << QStringLiteral("Finalizando…");
        QTest::newRow("nothing left, en") << "en" << qint64(0) << 5000.0 << QStringLiteral("Finishing…");
        // Time left is bytes left over speed: 10,000,000 / 2,000,000 gives 5 seconds.
        QTest::newRow("five seconds") << "pt" << qint64(10'000'000) << 2'000'000.0 << QStringLiteral("cerca de 5 s");
        QTest::newRow("five seconds, en") << "en" << qint64(10'000'000) << 2'000'000.0 << QStringLiteral("about 5 sec");
        // 1000 / 5000 is 0.2 seconds, which is still shown as 1.
        QTest::newRow("never under one second") << "pt" << qint64(1000) << 5000.0 << QStringLiteral("cerca de 1 s");
        // 130 / 2 is 65 seconds, shown as 1 minute and 5 seconds.
        QTest::newRow("minutes and seconds") << "en" << qint64(130) << 2.0 << QStringLiteral("about 1 min, 5 sec");
        // 7200 / 2 is 3600 seconds, which still reads in minutes; 7202 / 2 is 3601 and reads in
        // hours.
        QTest::newRow("exactly an hour") << "en" << qint64(7200) << 2.0 << QStringLiteral("about 60 min");
        QTest::newRow("above an hour") << "en" << qint64(7202) << 2.0 << QStringLiteral("about 1 hr");
        // 11,040 / 2 is 5520 seconds, which is one hour and 32 minutes.
        QTest::newRow("hours and minutes") << "pt" << qint64(2 * 5520) << 2.0 << QStringLiteral("cerca de 1 h e 32 min");
        QTest::newRow("minutes and seconds, pt") << "pt" << qint64(130) << 2.0 << QStringLiteral("cerca de 1 min e 5 s");
        QTest::newRow("an hour and minutes, pt") << "pt" << qint64(2 * 3900) << 2.0 << QStringLiteral("cerca de 1 h e 5 min");
        QTest::newRow("hours and minutes, en") << "en" << qint64(2 * 5520) << 2.0 << QStringLiteral("about 1 hr, 32 min");
        // A speed of one byte a second reads as still calculating, like a speed of zero.
        QTest::newRow("one byte a second") << "pt" << qint64(1000) << 1.0 << QStringLiteral("Calculando…");
        QTest::newRow("no speed yet, en") << "en" << qint64(1000) << 0.0 << QStringLiteral("Calculating…");
    }

    void remainingText()
    {
        QFETCH(QString, language);
        QFETCH(qint64, bytesLeft);
        QFETCH(double, speed);
        QFETCH(QString, expected);
        Lang::setPreferredLanguagesForTesting(QStringList{language});
        FileOperation op(QStringLiteral("t"), QStringLiteral("d"), 1, 100);
        op.setBytesLeft(bytesLeft);
        op.setBytesPerSecond(speed);
        QCOMPARE(op.remainingText(), expected);
    }

    void emptyTotalDividesByOne()
    {
        Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt")});
        // A total of 0 is kept as 1, so fraction never divides by zero; before any publish nothing
        // is left, which reads as finishing.
        FileOperation op(QStringLiteral("t"), QStringLiteral("d"), 1, 0);
        QCOMPARE(op.totalBytes(), qint64(1));
        QCOMPARE(op.bytesLeft(), qint64(0));
        QCOMPARE(op.remainingText(), QStringLiteral("Finalizando…"));
        op.publish();
        // After a publish with nothing done, 1 - 0 leaves one byte, and with no speed the text
        // reads as calculating.
        QTRY_COMPARE(op.bytesLeft(), qint64(1));
        QCOMPARE(op.remainingText(), QStringLiteral("Calculando…"));
    }

    // The copy engine makes the record before its worker has summed the sources.
    void totalKnownOnlyToTheWorker()
    {
        Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt")});
        // With a total of -1, bytes left reads negative and the text reads as calculating until
        // the worker sets a total.
        FileOperation op(QStringLiteral("t"), QStringLiteral("d"), 1, -1);
        QVERIFY(op.bytesLeft() < 0);
        QCOMPARE(op.remainingText(), QStringLiteral("Calculando…"));
        op.setTotalBytes(200);
        op.doneBytes = 50;
        op.publish();
        QTRY_COMPARE(op.bytesLeft(), qint64(150));
        // 200 - 50 leaves 150, and 50 / 200 gives the 0.25 fraction.
        QCOMPARE(op.fraction(), 0.25);
    }

    void fractionNeverExceedsOne()
    {
        FileOperation op(QStringLiteral("t"), QStringLiteral("d"), 1, 100);
        // 150 done of a total of 100 is clamped: the fraction is 1 and nothing is left.
        op.doneBytes = 150;
        op.publish();
        QTRY_COMPARE(op.fraction(), 1.0);
        QCOMPARE(op.bytesLeft(), qint64(0));
    }

    // The end publishes the figures a delivery had put off, before `finished` is announced;
    // a run that never published keeps its first figures.
    void finishPublishesTheFiguresPutOff()
    {
        Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt")});
        FileOperation op(QStringLiteral("t"), QStringLiteral("d"), 2, 1000);
        op.doneBytes = 540;
        op.publish();
        // 1000 - 540 leaves 460.
        QTRY_COMPARE(op.bytesLeft(), qint64(460));
        // Right behind the first: put off.
        op.doneBytes = 1000;
        op.publish();
        QCoreApplication::processEvents();
        // processEvents runs any delivery that was queued, so an unchanged 460 shows this publish
        // was held back.
        QCOMPARE(op.bytesLeft(), qint64(460));
        double fractionAtEnd = 0;
        // Reads the fraction at the moment finishedChanged fires, which shows the held-back
        // figures were delivered first.
        connect(&op, &FileOperation::finishedChanged, this, [&op, &fractionAtEnd] { fractionAtEnd = op.fraction(); });
        op.finish();
        QVERIFY(op.finished());
        QCOMPARE(fractionAtEnd, 1.0);
        QCOMPARE(op.bytesLeft(), qint64(0));
        QCOMPARE(op.remainingText(), QStringLiteral("Finalizando…"));

        // A record that never published, with a total of 0, still reads zero in its fraction,
        // speed and bytes left after finish.
        FileOperation refused(QStringLiteral("t"), QStringLiteral("d"), 1, 0);
        refused.finish();
        QCOMPARE(refused.fraction(), 0.0);
        QCOMPARE(refused.bytesPerSecond(), 0.0);
        QCOMPARE(refused.bytesLeft(), qint64(0));
    }

    // A worker reporting thousands of times must not flood the main thread, and the figures
    // of its very last report must still arrive.
    void publishingIsCoalescedAndEndsOnTheLastFigures()
    {
        FileOperation op(QStringLiteral("t"), QStringLiteral("d"), 1, 1'000'000);
        QSignalSpy deliveries(&op, &FileOperation::fractionChanged);
        // 20,000 reports of 50 bytes each reach 1,000,000, the total, so only the last report
        // leaves nothing.
        constexpr int kReports = 20'000;
        QThread* worker = QThread::create([&op] {
            for (int i = 1; i <= kReports; ++i) {
                op.currentBytes = i * 50;
                op.publish();
            }
        });
        worker->start();
        QTRY_VERIFY(worker->isFinished());
        delete worker;
        QTRY_COMPARE(op.bytesLeft(), qint64(0));
        QCOMPARE(op.fraction(), 1.0);
        // Fewer than 2000 deliveries for 20,000 publishes.
        QVERIFY(deliveries.count() < kReports / 10);
    }
};

PELMORA_TEST_MAIN(FileOperationTest)
#include "tst_fileoperation.moc"
