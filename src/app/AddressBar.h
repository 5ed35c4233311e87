#pragma once

#include "model/Place.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class CrumbButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStackedLayout;
class SymbolButton;
class TarrowState;

// The middle of the top bar: the shown place as a breadcrumb (long paths collapsed into a
// "…" menu), or, after a click on its empty part, a field for a typed path. Crumbs that do not
// fit end in "…": those between first, then the top one, so the shown folder keeps its name
// longest.
class AddressBar : public QWidget {
    Q_OBJECT
public:
    explicit AddressBar(TarrowState* state, QWidget* parent = nullptr);

    // The crumbs shown in a row and those folded into the "…" menu: from six crumbs on, the
    // first and the last three stay and the ones between are folded.
    struct Collapsed {
        QList<Place> shown;
        QList<Place> hidden;
    };
    static Collapsed collapse(const QList<Place>& crumbs);

    bool editing() const { return m_editing; }
    QLineEdit* field() const { return m_field; }
    QWidget* filler() const { return m_filler; }
    const QList<CrumbButton*>& crumbButtons() const { return m_crumbButtons; }
    // The "…" menu button; none while nothing is folded.
    SymbolButton* hiddenCrumbs() const { return m_hiddenCrumbs; }

    // Shows the field holding the shown folder's path (empty on any other page) and gives it
    // the focus on the next turn of the event loop.
    void startEditing();
    // Goes to the typed folder, opens a typed file, or tells that nothing is there.
    void go();

    // The bar with every crumb shortened: the top bar gives it whatever room is left.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A typed path was acted on and the field gave way to the crumbs: the keys go back to the
    // window's content.
    void pathSubmitted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setEditing(bool editing);
    void showCrumbs();
    void fitCrumbs();

    QPointer<TarrowState> m_state;
    bool m_editing = false;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_crumbsPage = nullptr;
    QLabel* m_icon = nullptr;
    // Between the icon and the filler: the crumbs, their separators and the "…" menu.
    QHBoxLayout* m_crumbRow = nullptr;
    QWidget* m_filler = nullptr;
    QLineEdit* m_field = nullptr;
    QList<CrumbButton*> m_crumbButtons;
    SymbolButton* m_hiddenCrumbs = nullptr;
};
