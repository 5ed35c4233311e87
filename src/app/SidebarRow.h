#pragma once

#include <QStyledItemDelegate>

// Draws one row of the sidebar from the row's own data: its icon in an 18-point square and its
// title, over a grey rounded fill with the accent's capsule at the leading edge while the row
// shows the window's place. Several rows can be highlighted at once (a pinned volume), so the
// highlight is the row's flag, never the list's selection. Section headers and the gap before
// the section of this computer are rows of their own kinds.
class SidebarRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        SelectedRole, // bool
        PlaceRole, // Place
        PinOffsetRole, // int, pinned rows only
        IndentRole, // int, extra leading indent in pixels
    };
    enum class Kind { place, pinned, header, gap };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The rectangle a row's content takes inside the list's row.
    static QRect contentRect(const QRect& rowRect, int indent);
};
