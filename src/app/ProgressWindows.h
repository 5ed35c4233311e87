#pragma once

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class FileOperation;

// Opens and closes the floating progress panels of copies and moves, one per operation. The
// copy engine shows a panel once its operation has run half a second and closes it at the end.
class ProgressWindows {
public:
    static ProgressWindows& shared();

    void show(FileOperation* operation);
    void close(FileOperation* operation);

    // The panel of an operation, when one is shown or hidden by its close box.
    QWidget* panel(const FileOperation* operation) const;

private:
    ProgressWindows() = default;

    QHash<QUuid, QPointer<QWidget>> m_windows;
};
