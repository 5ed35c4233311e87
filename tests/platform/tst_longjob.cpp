#include "TestEnvironment.h"
#include "platform/LongJob.h"
#include "platform/Queues.h"

#include <QGuiApplication>
#include <QSemaphore>
#include <QThread>

#include <stdexcept>
#include <thread>

class LongJobTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // However the work ends, the job withdraws, so the quit never waits for a job that is gone.
    void registeredUntilTheWorkEnds_data()
    {
        QTest::addColumn<int>("ending");
        QTest::newRow("returns") << 0;
        QTest::newRow("throws an exception") << 1;
        QTest::newRow("throws something else") << 2;
    }
    void registeredUntilTheWorkEnds()
    {
        QFETCH(int, ending);
        if (ending == 1)
            QTest::ignoreMessage(QtWarningMsg, "A background job failed: disk on fire");
        if (ending == 2)
            QTest::ignoreMessage(QtWarningMsg, "A background job failed.");
        auto release = std::make_shared<QSemaphore>();
        LongJob::create()->start([release, ending](const LongJob&) {
            release->acquire();
            if (ending == 1)
                throw std::runtime_error("disk on fire");
            if (ending == 2)
                throw 42;
            return ending;
        });
        QCOMPARE(LongJob::runningCount(), 1);
        release->release();
        QTRY_COMPARE(LongJob::runningCount(), 0);
        LongJob::cancelAllAndWaitForWrites();
    }

    // The quit cancels each job and returns only after the job has tidied up.
    void cancelAllAndWaitWaitsForTheTidyUp()
    {
        std::atomic<bool> started{false};
        std::atomic<bool> tidied{false};
        const auto job = LongJob::create();
        job->start([&started, &tidied](const LongJob& self) {
            started = true;
            while (!self.isCancelled())
                QThread::msleep(1);
            QThread::msleep(100);
            tidied = true;
            return true;
        });
        QTRY_VERIFY(started);
        LongJob::cancelAllAndWaitForWrites();
        QVERIFY(job->isCancelled());
        QVERIFY(tidied);
        QCOMPARE(LongJob::runningCount(), 0);
    }

    // What the work captured is released before the job withdraws: a quit that has waited for
    // the jobs finds nothing of theirs still alive.
    void captureReleasedBeforeWithdrawal()
    {
        auto captured = std::make_shared<int>(1);
        const std::weak_ptr<int> watch = captured;
        LongJob::create()->start([captured = std::move(captured)](const LongJob&) {
            QThread::msleep(50);
            return *captured;
        });
        LongJob::cancelAllAndWaitForWrites();
        QVERIFY(watch.expired());
    }

    // A job that only reads is cancelled at the quit but not waited for, since a volume that
    // stopped answering may never let it return; one that writes still is, beside it. The
    // pools' part of the quit then tells that the read is still running.
    void quitWaitsForWritesAndLeavesReads()
    {
        auto stuck = std::make_shared<QSemaphore>();
        std::atomic<bool> writing{false};
        std::atomic<bool> tidied{false};
        const auto reader = LongJob::create(LongJob::Kind::reads);
        reader->start([stuck](const LongJob&) {
            stuck->acquire();
            return true;
        });
        const auto writer = LongJob::create(LongJob::Kind::writes);
        writer->start([&writing, &tidied](const LongJob& self) {
            writing = true;
            while (!self.isCancelled())
                QThread::msleep(1);
            QThread::msleep(100);
            tidied = true;
            return true;
        });
        QTRY_VERIFY(writing);
        QTRY_COMPARE(Queues::longReads().activeThreadCount(), 1);
        LongJob::cancelAllAndWaitForWrites();
        QVERIFY(tidied);
        QVERIFY(reader->isCancelled());
        QCOMPARE(LongJob::runningCount(), 1);
        QVERIFY(!Queues::finish(QDeadlineTimer(0)));
        QCOMPARE(Queues::longReads().activeThreadCount(), 1);

        stuck->release();
        QVERIFY(Queues::finish(QDeadlineTimer(30'000)));
        QCOMPARE(LongJob::runningCount(), 0);
    }

    // A job that writes and never returns (its worker waits in the kernel on a volume that
    // stopped answering, and never sees its cancel) holds the quit only until its deadline, and
    // the pools' part then tells that it still runs.
    void aWriteStuckPastItsGraceIsLeft()
    {
        auto stuck = std::make_shared<QSemaphore>();
        const auto writer = LongJob::create(LongJob::Kind::writes);
        writer->start([stuck](const LongJob&) {
            stuck->acquire();
            return true;
        });
        QTRY_COMPARE(Queues::longJobs().activeThreadCount(), 1);
        LongJob::cancelAll();
        QVERIFY(writer->isCancelled());
        QVERIFY(!LongJob::waitForWrites(QDeadlineTimer(100)));
        QVERIFY(!Queues::finish(QDeadlineTimer(0)));
        QCOMPARE(LongJob::runningCount(), 1);

        stuck->release();
        QVERIFY(LongJob::waitForWrites(QDeadlineTimer(30'000)));
        QVERIFY(Queues::finish(QDeadlineTimer(30'000)));
        QCOMPARE(LongJob::runningCount(), 0);
    }

    void cancelBeforeStartIsSeen()
    {
        const auto job = LongJob::create();
        job->cancel();
        std::atomic<int> seen{-1};
        job->start([&seen](const LongJob& self) { return seen = self.isCancelled() ? 1 : 0; });
        LongJob::cancelAllAndWaitForWrites();
        QCOMPARE(seen.load(), 1);
    }

    // However the work ends, its owner hears of it once, on the main thread: what the work
    // returned, also when it was cancelled, or none and the reason when it threw.
    void deliversOnceOnTheMainThread_data()
    {
        QTest::addColumn<int>("ending");
        QTest::addColumn<bool>("hasResult");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("error");
        QTest::newRow("returns") << 0 << true << 7 << QString();
        QTest::newRow("cancelled") << 1 << true << -1 << QString();
        QTest::newRow("throws") << 2 << false << 0 << QStringLiteral("disk on fire");
    }
    void deliversOnceOnTheMainThread()
    {
        QFETCH(int, ending);
        QFETCH(bool, hasResult);
        QFETCH(int, result);
        QFETCH(QString, error);
        if (ending == 2)
            QTest::ignoreMessage(QtWarningMsg, "A background job failed: disk on fire");
        int calls = 0;
        std::optional<int> delivered;
        QString reason;
        bool onMain = false;
        const auto job = LongJob::create();
        job->start(
            [ending](const LongJob& self) {
                if (ending == 2)
                    throw std::runtime_error("disk on fire");
                if (ending == 1) {
                    while (!self.isCancelled())
                        QThread::msleep(1);
                    return -1;
                }
                return 7;
            },
            [&, job](std::optional<int> outcome) {
                ++calls;
                delivered = outcome;
                reason = job->error();
                onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            });
        if (ending == 1)
            job->cancel();
        QTRY_COMPARE(calls, 1);
        QTRY_COMPARE(LongJob::runningCount(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);
        QVERIFY(onMain);
        QCOMPARE(delivered.has_value(), hasResult);
        QCOMPARE(delivered.value_or(0), result);
        QCOMPARE(reason, error);
    }

    // An owner that has gone is never called, whether it went while the work ran or while the
    // result was on its way.
    void ownerGoneFirstIsNotCalled_data()
    {
        QTest::addColumn<bool>("workEndedFirst");
        QTest::newRow("while the work runs") << false;
        QTest::newRow("while the result is on its way") << true;
    }
    void ownerGoneFirstIsNotCalled()
    {
        QFETCH(bool, workEndedFirst);
        auto owner = std::make_unique<QObject>();
        auto release = std::make_shared<QSemaphore>();
        bool called = false;
        LongJob::create()->start(
            [release](const LongJob&) {
                release->acquire();
                return 1;
            },
            [&called](std::optional<int>) { called = true; }, owner.get());
        if (workEndedFirst) {
            release->release();
            // Not a QTRY: the event loop must not run the delivery before the owner goes.
            while (LongJob::runningCount() > 0)
                QThread::msleep(1);
        }
        owner.reset();
        release->release();
        QTRY_COMPARE(LongJob::runningCount(), 0);
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }

    // The pools' part of the quit, once the long jobs have withdrawn: what still waits is
    // dropped, what runs and returns is waited for, and a read stuck on a volume is left where
    // it is, told as such, instead of holding the quit.
    void finishWaitsForWhatReturnsAndLeavesWhatMayNot()
    {
        std::atomic<int> finished{0};
        std::atomic<int> dropped{0};
        auto gate = std::make_shared<QSemaphore>();
        auto stuck = std::make_shared<QSemaphore>();
        for (QThreadPool* pool : {&Queues::listing(), &Queues::thumbnails()}) {
            for (int i = 0; i < pool->maxThreadCount(); ++i) {
                pool->start([gate, &finished] {
                    gate->acquire();
                    QThread::msleep(50);
                    ++finished;
                });
            }
            pool->start([&dropped] { ++dropped; });
        }
        Queues::mayHang().start([stuck] { stuck->acquire(); });
        LongJob::create()->start([&finished](const LongJob& self) {
            while (!self.isCancelled())
                QThread::msleep(1);
            return ++finished;
        });
        const int running = Queues::listing().maxThreadCount() + Queues::thumbnails().maxThreadCount();
        QTRY_COMPARE(Queues::listing().activeThreadCount() + Queues::thumbnails().activeThreadCount(), running);
        QTRY_COMPARE(Queues::mayHang().activeThreadCount(), 1);
        // The running ones are let go only once the quit has begun dropping the rest.
        std::thread opener([gate, running] {
            QThread::msleep(100);
            gate->release(running);
        });
        LongJob::cancelAllAndWaitForWrites();
        QVERIFY(!Queues::finish(QDeadlineTimer(3000)));
        opener.join();
        QCOMPARE(finished.load(), running + 1);
        QCOMPARE(dropped.load(), 0);
        QCOMPARE(Queues::listing().activeThreadCount() + Queues::thumbnails().activeThreadCount()
                     + Queues::longJobs().activeThreadCount(), 0);
        QCOMPARE(Queues::mayHang().activeThreadCount(), 1);

        stuck->release();
        QVERIFY(Queues::finish(QDeadlineTimer(30'000)));
    }
};

PELMORA_TEST_MAIN(LongJobTest)
#include "tst_longjob.moc"
