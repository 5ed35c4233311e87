#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>

// A read-only view of one regular file that hands out at most a budget of bytes in all and
// then reports the end of the file. A decoder that would read a damaged file through to its
// end (poppler rebuilding a broken PDF's cross-reference table scans every byte of it, all
// ten gigabytes of a big file named .pdf) stops after the budget, and gives up.
class BoundedFile : public QIODevice {
public:
    BoundedFile(const QString& path, qint64 budget);

    // Read-only and only for a regular file: opening never waits on a FIFO.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 position) override;

    // What is left of the budget.
    qint64 budget() const { return m_budget; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    QString m_path;
    qint64 m_budget;
    QFile m_file;
};
