#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

// One file change the program made itself, as the undo stack keeps it. Built with the
// factory of its kind; paths are canonical. Lists keep the order of the operation.
class UndoAction {
public:
    struct TrashedItem {
        QString original;
        QString trashed;
    };
    struct MovedItem {
        QString from;
        QString to;
    };

    struct Trash {
        QList<TrashedItem> items;
    };
    struct Rename {
        MovedItem item;
    };
    struct Move {
        QList<MovedItem> items;
    };
    struct Copy {
        QStringList items;
    };
    struct Create {
        QString item;
    };
    using Kind = std::variant<Trash, Rename, Move, Copy, Create>;

    static UndoAction trash(const QList<TrashedItem>& items) { return UndoAction(Trash{items}); }
    static UndoAction rename(const QString& from, const QString& to) { return UndoAction(Rename{{from, to}}); }
    static UndoAction move(const QList<MovedItem>& items) { return UndoAction(Move{items}); }
    static UndoAction copy(const QStringList& items) { return UndoAction(Copy{items}); }
    static UndoAction create(const QString& item) { return UndoAction(Create{item}); }

    const Kind& kind() const { return m_kind; }

private:
    explicit UndoAction(Kind kind) : m_kind(std::move(kind)) {}

    Kind m_kind;
};
