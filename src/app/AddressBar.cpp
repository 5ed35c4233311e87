/*
 * Shows a TarrowState's place either as a row of crumb buttons or as a line edit for a typed path,
 * and a stacked layout switches between the two. showCrumbs rebuilds the row whenever the place
 * changes, and collapse folds long paths into a "…" menu. fitCrumbs then narrows the crumbs to the
 * bar's width, and it runs again on every resize. A left press on the filler starts editing.
 * Return resolves the typed text and then goes to a folder, opens a file or posts a message.
 * Escape, or losing focus for a lasting reason, brings the crumbs back.
 */
#include "AddressBar.h"

#include "CrumbButton.h"
#include "SymbolButton.h"
#include "TextFieldFrame.h"

#include "content/LayoutItems.h"
#include "look/PlatformColours.h"
#include "look/SymbolImage.h"
#include "model/Lang.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "model/TarrowTheme.h"
#include "platform/PathProbe.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Fixed bar height, also used by minimumSizeHint.
constexpr int kHeight = 30;
constexpr int kIconPixels = 16;
constexpr int kSeparatorPixels = 9;
// From this many crumbs on, collapse folds the middle ones; below it every crumb is shown.
constexpr int kCollapseFrom = 6;
constexpr int kCrumbsMargin = 8;
constexpr int kCrumbSpacing = 2;
// However long the crumbs, this much of the empty part is left to click for the path field.
constexpr int kLeastFiller = 8;

SymbolButton::Look hiddenCrumbsLook()
{
    SymbolButton::Look look;
    look.frame = QSize(0, 22);
    look.titlePixels = 13;
    look.padding = 4;
    look.cornerRadius = 4;
    return look;
}
} // namespace

AddressBar::AddressBar(TarrowState* state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_crumbsPage = new QWidget(this);
    auto* crumbs = new QHBoxLayout(m_crumbsPage);
    crumbs->setContentsMargins(kCrumbsMargin, 0, 0, 0);
    crumbs->setSpacing(kCrumbSpacing);
    m_icon = new QLabel(m_crumbsPage);
    m_icon->setFixedSize(kIconPixels, kIconPixels);
    crumbs->addWidget(m_icon);
    m_crumbRow = new QHBoxLayout;
    m_crumbRow->setSpacing(kCrumbSpacing);
    crumbs->addLayout(m_crumbRow);
    m_filler = new QWidget(m_crumbsPage);
    m_filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The filler never shrinks below kLeastFiller, so there is always an empty spot to press. Its
    // presses reach eventFilter.
    m_filler->setMinimumWidth(kLeastFiller);
    m_filler->installEventFilter(this);
    crumbs->addWidget(m_filler, 1);

    auto* fieldPage = new QWidget(this);
    auto* fieldRow = new QHBoxLayout(fieldPage);
    fieldRow->setContentsMargins(8, 0, 8, 0);
    m_field = new QLineEdit(fieldPage);
    m_field->setFrame(false);
    m_field->setFocusPolicy(Qt::ClickFocus);
    QPalette fieldColours = m_field->palette();
    // A transparent base lets the frame drawn in paintEvent show behind the text.
    fieldColours.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldColours);
    m_field->installEventFilter(this);
    fieldRow->addWidget(m_field);

    // Page 0 holds the crumbs and page 1 the field. setEditing relies on these indices.
    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_crumbsPage);
    m_pages->addWidget(fieldPage);

    connect(m_field, &QLineEdit::returnPressed, this, &AddressBar::go);
    connect(state, &TarrowState::placeChanged, this, &AddressBar::showCrumbs);
    // Filled once here; after that, each placeChanged rebuilds it.
    showCrumbs();
}

// Example: seven crumbs A–G give shown A, E, F, G and hidden B, C, D. mid(n - 3) keeps the last
// three, and mid(1, n - 4) takes everything between the first crumb and those three. Five crumbs
// come back whole, with nothing hidden.
AddressBar::Collapsed AddressBar::collapse(const QList<Place>& crumbs)
{
    const qsizetype n = crumbs.size();
    if (n < kCollapseFrom)
        return {crumbs, {}};
    return {QList<Place>{crumbs.first()} + crumbs.mid(n - 3), crumbs.mid(1, n - 4)};
}

void AddressBar::showCrumbs()
{
    if (!m_state)
        return;
    // The click or the menu entry that led here may be running on one of the old crumbs.
    LayoutItems::discard(m_crumbRow);
    // These pointers named widgets that were just discarded.
    m_crumbButtons.clear();
    m_hiddenCrumbs = nullptr;
    m_icon->setPixmap(placeIcon(m_state->place()).pixmap(QSize(kIconPixels, kIconPixels), devicePixelRatioF()));

    // Each slot captures a QPointer to the state, not this, so a click after the state is gone
    // does nothing. goTo makes one such slot per place.
    const QPointer<TarrowState> state = m_state;
    const auto goTo = [state](const Place& place) {
        return [state, place] {
            if (state)
                state->go(place);
        };
    };
    const auto add = [this](QWidget* widget) { m_crumbRow->addWidget(widget); };
    const auto separator = [this, add] {
        auto* chevron = new QLabel(m_crumbsPage);
        chevron->setPixmap(symbolImage(u"chevron.right"_s, PlatformColours::secondary(palette()))
                               .pixmap(QSize(kSeparatorPixels, kSeparatorPixels), devicePixelRatioF()));
        add(chevron);
    };

    const Collapsed crumbs = collapse(m_state->breadcrumb());
    for (qsizetype i = 0; i < crumbs.shown.size(); ++i) {
        if (i >= 1)
            separator();
        // The menu goes right after the first crumb, followed by its own separator, so the row
        // reads first › … › the last three.
        if (i == 1 && !crumbs.hidden.isEmpty()) {
            // "…" is a sign, not a word: it is the same in every language.
            m_hiddenCrumbs = new SymbolButton(QString(), u"…"_s, hiddenCrumbsLook(), m_crumbsPage);
            m_hiddenCrumbs->setPopupMode(QToolButton::InstantPopup);
            auto* menu = new QMenu(m_hiddenCrumbs);
            for (const Place& place : crumbs.hidden)
                connect(menu->addAction(place.title()), &QAction::triggered, this, goTo(place));
            m_hiddenCrumbs->setMenu(menu);
            add(m_hiddenCrumbs);
            separator();
        }
        const Place& place = crumbs.shown.at(i);
        auto* crumb = new CrumbButton(place.title(), goTo(place), m_crumbsPage);
        add(crumb);
        m_crumbButtons.append(crumb);
    }
    // The new buttons change the natural widths, so the fit is redone.
    fitCrumbs();
}

void AddressBar::fitCrumbs()
{
    // The room the crumbs' titles have once the icon, the separators, the "…" menu and the
    // least filler are laid out.
    int room = width() - kCrumbsMargin - kIconPixels - kLeastFiller - 2 * kCrumbSpacing;
    int natural = 0;
    // Each row item after the first costs one spacing. Separators and the "…" menu take their
    // hinted width out of the room. Crumbs add their natural width to what is asked for.
    for (int i = 0; i < m_crumbRow->count(); ++i) {
        QWidget* widget = m_crumbRow->itemAt(i)->widget();
        if (i > 0)
            room -= kCrumbSpacing;
        if (auto* crumb = qobject_cast<CrumbButton*>(widget))
            natural += crumb->sizeHint().width();
        else if (widget)
            room -= widget->sizeHint().width();
    }
    // The crumbs between give way first, then the top one, and the shown folder last: each down
    // to its first letter and "…" before any is cut to a lone "…", which would read as the
    // menu of the folded crumbs.
    QList<CrumbButton*> givingWay = m_crumbButtons;
    // With four crumbs [top, a, b, shown], moving index 0 to size - 2 gives [a, b, top, shown].
    // With two crumbs there is no move, so top gives way before shown.
    if (givingWay.size() > 2)
        givingWay.move(0, givingWay.size() - 2);
    // A negative shortfall clamps every cut to 0, so each crumb gets its full width back when the
    // bar widens.
    int shortfall = natural - room;
    for (CrumbButton* crumb : std::as_const(givingWay)) {
        const int full = crumb->sizeHint().width();
        // First pass: each crumb in turn is cut at most down to its least readable width. Example:
        // shortfall 50, first crumb full 80 and readable 30. The cut is clamp(50, 0, 50) = 50, its
        // maximum becomes 30, and no shortfall is left for the others.
        const int cut = std::clamp(shortfall, 0, full - crumb->leastReadableWidth());
        crumb->setMaximumWidth(full - cut);
        shortfall -= cut;
    }
    // Second pass: only what the first pass could not cover. Crumbs are cut further, in the same
    // order, down to their minimum size hints.
    for (CrumbButton* crumb : std::as_const(givingWay)) {
        const int readable = crumb->maximumWidth();
        const int cut = std::clamp(shortfall, 0, readable - crumb->minimumSizeHint().width());
        crumb->setMaximumWidth(readable - cut);
        shortfall -= cut;
    }
}

QSize AddressBar::minimumSizeHint() const
{
    // The crumbs' widths are not counted, only the margin, icon and least filler. fitCrumbs does
    // the shrinking.
    return QSize(kCrumbsMargin + kIconPixels + kLeastFiller, kHeight);
}

void AddressBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Every new width refits the crumbs.
    fitCrumbs();
}

void AddressBar::startEditing()
{
    if (!m_state)
        return;
    // Any place that is not a folder starts the field empty.
    m_field->setText(m_state->place().isFolder() ? m_state->place().url() : QString());
    setEditing(true);
    // The timer is tied to the field, so the focus call does not run if the field is gone first.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
}

void AddressBar::go()
{
    if (!m_state)
        return;
    // A leading tilde is expanded against the home folder before the path is resolved.
    const QString expanded = Paths::expandingTilde(m_field->text(), Places::home());
    // A relative path is read from the folder on screen, where the person typing it stands.
    const QString base = m_state->place().isFolder() ? m_state->place().url() : QDir::currentPath();
    // Example: on folder /home/a, "docs" becomes /home/a/docs and "/tmp" stays /tmp, both before
    // Paths::canonical.
    const QString path = Paths::canonical(expanded.startsWith(u'/') ? expanded : base + u'/' + expanded);
    // Asked off the main thread: on a volume that does not answer, the path is taken for a
    // folder, and its listing tells what is there.
    const std::optional<PathProbe::Kind> kind =
        expanded.isEmpty() || path.isEmpty() ? PathProbe::Kind::missing : PathProbe::kind(path);
    // A nullopt from the probe matches neither test and falls through to navigation.
    if (kind == PathProbe::Kind::missing)
        m_state->setMessage(Lang::text(u"Não foi possível abrir esta pasta."_s) + u'\n' + expanded);
    else if (kind == PathProbe::Kind::other)
        Workspace::open(path);
    else
        m_state->go(Place::folder(path));
    // Editing ends and the signal fires in every case, the message case included.
    setEditing(false);
    Q_EMIT pathSubmitted();
}

void AddressBar::setEditing(bool editing)
{
    m_editing = editing;
    m_pages->setCurrentIndex(editing ? 1 : 0);
    update();
}

bool AddressBar::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the press from the filler.
    if (watched == m_filler && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        startEditing();
        return true;
    }
    // Keys and focus on the field matter only while it is shown.
    if (watched == m_field && m_editing) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            setEditing(false);
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            // The window losing activation or a popup opening takes the focus only for a while.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Any other focus loss, such as a click elsewhere or Tab, ends editing.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                setEditing(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AddressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The outline is the accent while editing and the resting outline otherwise.
    TextFieldFrame::paint(painter, rect(), palette(),
                          m_editing ? TarrowTheme::accent() : TextFieldFrame::restingOutline(palette()));
}
