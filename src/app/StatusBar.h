#pragma once

#include "model/FileItem.h"
#include "model/ViewMode.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QLabel;
class QTimer;
class SymbolButton;
class TarrowState;

// The bottom row of a browser window: how many items are shown and how many (and how large)
// are selected, and two buttons that switch to the details and large-icon modes.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(TarrowState* state, QWidget* parent = nullptr);

    // "N item(s)": plain digits, no grouping separator.
    static QString countText(qsizetype count);
    // "N item(s) selecionado(s)", then two blanks and the byte count when it is at least 1.
    static QString selectionText(qsizetype count, qint64 bytes);

    QLabel* countLabel() const { return m_count; }
    QLabel* selectionLabel() const { return m_selection; }
    SymbolButton* detailsButton() const { return m_details; }
    SymbolButton* largeIconsButton() const { return m_largeIcons; }

private:
    struct SelectionSummary {
        qsizetype count = 0;
        qint64 bytes = 0;
    };
    static SelectionSummary summarise(const QList<FileItem>& items, const QSet<QString>& selection);

    void showSoon();
    void showState();
    void showSelection(const SelectionSummary& summary);

    QPointer<TarrowState> m_state;
    QLabel* m_count = nullptr;
    QLabel* m_selection = nullptr;
    SymbolButton* m_details = nullptr;
    SymbolButton* m_largeIcons = nullptr;
    QTimer* m_pending = nullptr;
    quint64 m_selectionGeneration = 0;
};
