#pragma once

#include <QDialog>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

// The properties windows of the whole run: one per list of items, found again by that list, each
// counting its items from the moment it opens until it closes. Main thread only.
class PropertiesWindows : public QObject {
    Q_OBJECT
public:
    static PropertiesWindows& shared();

    // Brings the window of `urls` (not empty, sorted by the caller) to the front, or opens one:
    // 60 right of and below the active window, centred without one, and starts its count.
    void show(const QStringList& urls);

    // The open window of `urls`; none when there is none.
    QDialog* window(const QStringList& urls) const { return m_windows.value(urls); }
    qsizetype count() const { return m_windows.size(); }

    static constexpr int kOffset = 60;

private:
    PropertiesWindows() = default;
    // Every way a window closes (the close box, Escape, Cancelar, OK) ends here.
    void windowWillClose(QDialog* window);

    QHash<QStringList, QPointer<QDialog>> m_windows;
};
