#pragma once

#include "FileItem.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DelayedWork;

// The in-place rename of one window: whose name editor is open, what was typed into it, the
// items renamed together, and the slow second click on a name that opens the editor. The
// window's model owns it, tells it of every change of the selection and every open, and applies
// the name it hands back on disk. Main thread only.
class InPlaceRename : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit InPlaceRename(QObject* parent = nullptr);
    ~InPlaceRename() override;

    // The item whose name editor is open, if any. Another item (by id), or none, drops the draft;
    // the same item again keeps it. Announced by renamingChanged at every assignment.
    const std::optional<FileItem>& renaming() const { return m_renaming; }
    void setRenaming(const std::optional<FileItem>& item);
    // The text typed so far into the open name editor, which writes it at every change without
    // a redraw; navigating commits it.
    const std::optional<QString>& renameDraft() const { return m_renameDraft; }
    void setRenameDraft(const QString& text) { m_renameDraft = text; }
    // The items renamed together when a rename started on two or more of them; else empty.
    const QList<FileItem>& renamingMany() const { return m_renamingMany; }
    // When the selection last changed; a name click on an item selected longer ago renames.
    const QDateTime& selectedAt() const { return m_selectedAt; }
    // The slow-click rename waiting for the double-click interval to pass, if any.
    const std::shared_ptr<DelayedWork>& pendingRename() const { return m_pendingRename; }
    // When items were last opened; a click this soon after belongs to the open's double click.
    const QDateTime& lastOpenAt() const { return m_lastOpenAt; }
    // Whether a reload was asked for while the editor was open; its end reloads.
    bool reloadAfterRename() const { return m_reloadAfterRename; }

    // The moments above are read from this clock: the system's unless another is given.
    QDateTime now() const { return m_clock(); }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Opens the editor on the first of `chosen`, taken in the order the window shows them; two
    // or more are renamed together.
    void start(const QList<FileItem>& chosen);
    // A click on the shown name of `item` while `selection` is selected; `clickCount` is 2 for
    // the second click of a double click, which never starts a rename.
    void nameClicked(const FileItem& item, int clickCount, const QSet<QString>& selection);
    // Closes the editor of `item` and hands back the items a typed name is for: all of a rename
    // together, else none beside `item`. Nothing when the open editor is not `item`'s.
    std::optional<QList<FileItem>> end(const FileItem& item);
    // Whether a reload has to wait for the open editor; if so, its end owes the reload.
    bool holdReload();
    // Whether the rename just ended owes a reload; answers yes once.
    bool takeOwedReload();

    void selectionChanged();
    void opened();

Q_SIGNALS:
    void renamingChanged();

private:
    void cancelPending();

    Clock m_clock;
    std::optional<FileItem> m_renaming;
    std::optional<QString> m_renameDraft;
    QList<FileItem> m_renamingMany;
    QDateTime m_selectedAt;
    std::shared_ptr<DelayedWork> m_pendingRename;
    QDateTime m_lastOpenAt;
    bool m_reloadAfterRename = false;
};
