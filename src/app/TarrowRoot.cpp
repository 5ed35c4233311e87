/*
 * Lays out one browser window around its model and keeps two alerts in step with it. The
 * constructor stacks the top bar, command bar, a divider, a stretching row (sidebar, content area,
 * preview pane) and the status bar. Model signals then drive updateRegions, which shows or drops
 * the preview and status regions, and updateAlerts, which opens or closes the delete confirmation
 * and the message box. When the user dismisses an alert, confirmationFinished or messageFinished
 * clears the model field that kept it open.
 */
#include "TarrowRoot.h"

#include "AddressBar.h"
#include "CommandBar.h"
#include "Sidebar.h"
#include "StatusBar.h"
#include "TopBar.h"

#include "content/ContentArea.h"
#include "inspect/PreviewPane.h"
#include "model/FileOps.h"
#include "model/Lang.h"
#include "model/TarrowState.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A bare named widget; the preview pane's host is one, filled later through its layout.
QWidget* emptyRegion(const QString& name, QWidget* parent)
{
    auto* region = new QWidget(parent);
    region->setObjectName(name);
    return region;
}

// A one-pixel line between two regions.
QWidget* divider(Qt::Orientation orientation, QWidget* parent)
{
    // Auto-filled with the palette's Mid role, the widget itself is the line; fixing only its thin
    // side lets the layout stretch it along the other.
    auto* line = new QWidget(parent);
    line->setAutoFillBackground(true);
    line->setBackgroundRole(QPalette::Mid);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

} // namespace

TarrowRoot::TarrowRoot(TarrowState* state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* topBar = new TopBar(state, this);
    m_topBar = topBar;
    m_topBar->setObjectName(QStringLiteral("topBar"));
    m_topBar->setFixedHeight(kTopBarHeight);
    m_commandBar = new CommandBar(state, this);
    m_commandBar->setObjectName(QStringLiteral("commandBar"));
    m_commandBar->setFixedHeight(kCommandBarHeight);
    auto* sidebar = new Sidebar(state, this);
    connect(sidebar, &Sidebar::openInNewWindowRequested, this, &TarrowRoot::openInNewWindowRequested);
    m_sidebar = sidebar;
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    m_sidebar->setFixedWidth(kSidebarWidth);
    m_contentArea = new ContentArea(state, this);
    connect(m_contentArea, &ContentArea::openInNewWindowRequested, this, &TarrowRoot::openInNewWindowRequested);
    connect(topBar->addressBar(), &AddressBar::pathSubmitted, this, &TarrowRoot::focusContent);
    m_contentArea->setObjectName(QStringLiteral("contentArea"));
    m_contentArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // This divider and the status divider are kept as members so updateRegions can hide them with
    // their regions; the other two dividers always show.
    m_previewDivider = divider(Qt::Vertical, this);
    m_previewPane = emptyRegion(QStringLiteral("previewPane"), this);
    m_previewPane->setFixedWidth(kPreviewWidth);
    // A margin-free layout that updateRegions reaches through layout() to insert the PreviewPane
    // once it is created.
    auto* previewHost = new QVBoxLayout(m_previewPane);
    previewHost->setContentsMargins(0, 0, 0, 0);
    m_statusDivider = divider(Qt::Horizontal, this);
    m_statusBar = new StatusBar(state, this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setFixedHeight(kStatusBarHeight);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_sidebar);
    row->addWidget(divider(Qt::Vertical, this));
    // Stretch factor 1 here, and on the row below, gives the content area all the space the
    // fixed-size regions leave.
    row->addWidget(m_contentArea, 1);
    row->addWidget(m_previewDivider);
    row->addWidget(m_previewPane);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_topBar);
    column->addWidget(m_commandBar);
    column->addWidget(divider(Qt::Horizontal, this));
    column->addLayout(row, 1);
    column->addWidget(m_statusDivider);
    column->addWidget(m_statusBar);

    connect(state, &TarrowState::placeChanged, this, &TarrowRoot::updateRegions);
    connect(state, &TarrowState::showPreviewChanged, this, &TarrowRoot::updateRegions);
    connect(state, &TarrowState::confirmDeleteChanged, this, &TarrowRoot::updateAlerts);
    connect(state, &TarrowState::messageChanged, this, &TarrowRoot::updateAlerts);
    // The signals fire only on changes, so the model's current state is applied once here.
    updateRegions();
    updateAlerts();
}

void TarrowRoot::updateRegions()
{
    const bool preview = m_state->showPreview();
    m_previewDivider->setVisible(preview);
    m_previewPane->setVisible(preview);
    // The pane lives only while it is shown: a hidden pane would go on following the selection
    // and reading previews nobody sees.
    if (preview && !m_preview) {
        m_preview = new PreviewPane(m_state, m_previewPane);
        m_preview->setObjectName(QStringLiteral("previewContent"));
        m_previewPane->layout()->addWidget(m_preview);
    } else if (!preview && m_preview) {
        // The QPointer clears itself on deletion, so the next time the preview shows, a fresh pane
        // is built.
        delete m_preview;
    }
    // The gallery has a bottom bar of its own.
    const bool status = m_state->place().kind() != Place::Kind::gallery;
    m_statusDivider->setVisible(status);
    m_statusBar->setVisible(status);
}

void TarrowRoot::focusContent()
{
    m_contentArea->focusView();
}

void TarrowRoot::reopenAlerts()
{
    // Each pointer is cleared and its box disconnected before closing, because closing a dialog
    // emits finished. Otherwise the handlers would clear the model's field, and updateAlerts would
    // not open the alert again.
    for (QPointer<QMessageBox>* open : {&m_confirmation, &m_messageAlert}) {
        if (QMessageBox* stale = *open) {
            *open = nullptr;
            stale->disconnect(this);
            stale->close();
            stale->deleteLater();
        }
    }
    updateAlerts();
}

// The alerts follow the model: each is open exactly while its field holds a value, and the
// confirmation goes first, so a failed deletion's message waits until the confirmation closes.
void TarrowRoot::updateAlerts()
{
    if (m_state->confirmDelete()) {
        if (!m_confirmation)
            showDeleteConfirmation();
    } else if (m_confirmation) {
        // The model has already dropped the field, so disconnecting keeps the close from calling
        // confirmationFinished for a confirmation that is no longer due.
        QMessageBox* stale = m_confirmation;
        m_confirmation = nullptr;
        stale->disconnect(this);
        stale->close();
        stale->deleteLater();
    }

    if (m_state->message()) {
        // An open message box takes the new text in place rather than being reopened.
        if (m_messageAlert)
            m_messageAlert->setText(*m_state->message());
        else if (!m_confirmation)
            showMessage();
    } else if (m_messageAlert) {
        QMessageBox* stale = m_messageAlert;
        m_messageAlert = nullptr;
        stale->disconnect(this);
        stale->close();
        stale->deleteLater();
    }
}

void TarrowRoot::showDeleteConfirmation()
{
    auto* box = new QMessageBox(this);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    const QString title = Lang::text(QStringLiteral("Excluir permanentemente estes itens?"));
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(Lang::text(QStringLiteral("Eles não vão para a Lixeira e não podem ser recuperados.")));
    QPushButton* deleteButton = box->addButton(Lang::text(QStringLiteral("Excluir permanentemente")), QMessageBox::DestructiveRole);
    QPushButton* cancelButton = box->addButton(Lang::text(QStringLiteral("Cancelar")), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so Return or Escape never confirms the
    // deletion.
    box->setDefaultButton(cancelButton);
    box->setEscapeButton(cancelButton);
    // finished fires however the box closes; only a click on the destructive button counts as a
    // confirmation.
    connect(box, &QMessageBox::finished, this, [this, box, deleteButton] {
        confirmationFinished(box->clickedButton() == deleteButton);
    });
    m_confirmation = box;
    openAlert(box);
}

void TarrowRoot::confirmationFinished(bool deleteConfirmed)
{
    // This runs inside the box's own finished signal, so the box is deleted later rather than now.
    // The pointer is cleared first, so any updateAlerts set off by the model change finds no
    // confirmation to close and can show a waiting message.
    if (m_confirmation) {
        m_confirmation->deleteLater();
        m_confirmation = nullptr;
    }
    const std::optional<QStringList> paths = m_state->confirmDelete();
    m_state->setConfirmDelete(std::nullopt);
    if (!deleteConfirmed || !paths)
        return;
    // The window may close while a big tree goes; its failures then have nobody to tell.
    const QPointer<TarrowState> state(m_state);
    // Failures are joined one per line into a single message; an empty list shows nothing.
    FileOps::deletePermanently(*paths, [state](const QStringList& failures) {
        if (state && !failures.isEmpty())
            state->setMessage(failures.join(QLatin1Char('\n')));
    });
}

void TarrowRoot::showMessage()
{
    auto* box = new QMessageBox(this);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(Lang::text(QStringLiteral("Pelmora")));
    // The text carries file names and system reasons: never read as markup.
    box->setTextFormat(Qt::PlainText);
    // Only reached from updateAlerts while the model holds a message, so the optional has a value
    // here.
    box->setText(*m_state->message());
    QPushButton* ok = box->addButton(Lang::text(QStringLiteral("OK")), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    connect(box, &QMessageBox::finished, this, &TarrowRoot::messageFinished);
    m_messageAlert = box;
    openAlert(box);
}

void TarrowRoot::openAlert(QMessageBox* box)
{
    // The message box sizes itself to its text; a spanning spacer keeps it wide enough.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(kAlertMinimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1, grid->columnCount());
    // Emitted before open(), which returns at once for this window-modal box; the outcome arrives
    // later through finished.
    Q_EMIT alertShowing();
    box->open();
}

void TarrowRoot::messageFinished()
{
    if (m_messageAlert) {
        m_messageAlert->deleteLater();
        m_messageAlert = nullptr;
    }
    // With the pointer already null, any updateAlerts that this change sets off has nothing left
    // to close.
    m_state->setMessage(std::nullopt);
}
