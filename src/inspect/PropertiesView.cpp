/*
 * Builds the properties window's widget over a PropertiesModel: a header with a single tab,
 * scrolling rows that describe the items, and OK, Cancelar and Aplicar buttons. Every content
 * signal of the model goes to scheduleRefresh, which queues one refresh; refresh rereads each row
 * from the model and ends in updateControls, which applyingChanged also reaches directly. The
 * checkboxes only set the model's fields. An apply hands them to the model, and its callback
 * either shows an alert with the failure lines or calls the close function the caller supplied.
 */
#include "PropertiesView.h"

#include "ClampedLabel.h"
#include "PropertiesModel.h"
#include "model/Formatters.h"
#include "model/Icons.h"
#include "model/Lang.h"
#include "model/TarrowTheme.h"
#include "platform/Paths.h"

#include <QCheckBox>
#include <QFileIconProvider>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Every row's title column has this fixed width, so the values of all rows start at the same x.
constexpr int kTitleWidth = 118;
constexpr int kRowSpacing = 12;
constexpr int kRowsPadding = 18;
constexpr double kTextSize = 12;
constexpr int kHeaderIconSize = 40;
constexpr int kSmallIconSize = 16;

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// Pixel sizes are whole numbers, so qRound turns the tab title's 12.5 into 13.
void setPixelFont(QWidget* widget, double size, QFont::Weight weight = QFont::Normal)
{
    QFont font = widget->font();
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    widget->setFont(font);
}

// A byte count as the window shows it: the short form, then the exact count, both in the one
// number format; "…" while the count goes on.
QString sizeText(qint64 count, bool counting)
{
    // For 1536 bytes while counting: the short form from Formatters::bytes, then " (1536 bytes)"
    // with the number grouped by Formatters::numbers(), then the ellipsis; without counting the
    // ellipsis is left off.
    QString text = Formatters::bytes(count) + u" ("_s + Formatters::numbers().toString(count) + u" bytes)"_s;
    if (counting)
        text += u"…"_s;
    return text;
}

// Only exactly 1 takes the singular word: 0 files and 1 folder read "0 arquivos, 1 pasta" before
// Lang::text translates each word.
QString contentsText(qint64 files, qint64 folders)
{
    const QLocale numbers = Formatters::numbers();
    return numbers.toString(files) + u' ' + Lang::text(files == 1 ? u"arquivo"_s : u"arquivos"_s) + u", "_s
           + numbers.toString(folders) + u' ' + Lang::text(folders == 1 ? u"pasta"_s : u"pastas"_s);
}

} // namespace

// The widget has a fixed size, and the scroll area gets stretch 1, so the header, the dividers and
// the buttons keep their natural heights and only the rows region changes size.
PropertiesView::PropertiesView(PropertiesModel* model, std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_close(std::move(close))
{
    setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(makeHeader());
    column->addWidget(divider(this));
    // With horizontal scrolling off and a resizable widget, the rows take the viewport's width; a
    // long value wraps or clamps instead of widening the content.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(makeRows());
    column->addWidget(scroll, 1);
    column->addWidget(divider(this));
    column->addWidget(makeButtons());

    // One publish emits up to five of these in a row; routing them all through scheduleRefresh
    // gives one refresh for the lot.
    for (auto signal : {&PropertiesModel::bytesChanged, &PropertiesModel::onDiskChanged, &PropertiesModel::filesChanged,
                        &PropertiesModel::foldersChanged, &PropertiesModel::countingChanged,
                        &PropertiesModel::hiddenChanged, &PropertiesModel::lockedChanged,
                        &PropertiesModel::attributesApplied})
        connect(model, signal, this, &PropertiesView::scheduleRefresh);
    // Only the controls follow the writes: nothing the rows say changes while they run.
    connect(model, &PropertiesModel::applyingChanged, this, &PropertiesView::updateControls);
    // Fills every row once at construction, before the model signals anything.
    refresh();
}

QWidget* PropertiesView::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setSpacing(0);
    row->setContentsMargins(12, 8, 12, 0);

    // A tab, though there is only one: the text with the accent's capsule under it.
    auto* tab = new QWidget(header);
    // Title and capsule share grid cell 0,0; the capsule's bottom-center alignment puts it under
    // the text, inside the same cell.
    auto* stack = new QGridLayout(tab);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(Lang::text(u"Geral"_s), tab);
    title->setObjectName(u"tabTitle"_s);
    setPixelFont(title, 12.5, QFont::DemiBold);
    title->setContentsMargins(12, 6, 12, 6);
    // Its accent colour is set in refresh, not here, so it is painted again at each refresh.
    m_capsule = new QFrame(tab);
    m_capsule->setFixedSize(24, 3);
    stack->addWidget(title, 0, 0);
    stack->addWidget(m_capsule, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    row->addWidget(tab);
    row->addStretch(1);
    return header;
}

ClampedLabel* PropertiesView::valueText(const QString& name)
{
    // Values clamp at three lines and stay selectable with the mouse so they can be copied.
    auto* label = new ClampedLabel(3, this);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The dimmed title and the content are both top-aligned, so a value of several lines grows
// downward beside a one-line title; the content takes all the remaining width.
QWidget* PropertiesView::row(const QString& title, QWidget* content, const QString& name)
{
    auto* row = new QWidget(this);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* label = new QLabel(title, row);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setFixedWidth(kTitleWidth);
    layout->addWidget(label, 0, Qt::AlignTop);
    layout->addWidget(content, 1, Qt::AlignTop);
    return row;
}

QWidget* PropertiesView::makeRows()
{
    auto* rows = new QWidget(this);
    setPixelFont(rows, kTextSize);
    auto* column = new QVBoxLayout(rows);
    column->setSpacing(kRowSpacing);
    column->setContentsMargins(kRowsPadding, kRowsPadding, kRowsPadding, kRowsPadding);

    auto* header = new QWidget(rows);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(14);
    m_icon = new QLabel(header);
    m_icon->setFixedSize(kHeaderIconSize, kHeaderIconSize);
    headerRow->addWidget(m_icon);
    auto* nameBox = new QFrame(header);
    nameBox->setObjectName(u"nameBox"_s);
    auto* nameLayout = new QHBoxLayout(nameBox);
    nameLayout->setContentsMargins(8, 5, 8, 5);
    m_name = new ClampedLabel(2, nameBox);
    m_name->setObjectName(u"name"_s);
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setPixelFont(m_name, 13);
    nameLayout->addWidget(m_name);
    // The name box's background is the window text colour at 5% opacity, so it shades darker on a
    // light palette and lighter on a dark one. The colour is read here once.
    const QColor text = palette().color(QPalette::WindowText);
    nameBox->setStyleSheet(u"QFrame#nameBox { background: rgba(%1, %2, %3, 0.05); border-radius: 4px; }"_s
                               .arg(text.red())
                               .arg(text.green())
                               .arg(text.blue()));
    headerRow->addWidget(nameBox, 1);
    column->addWidget(header);
    column->addWidget(divider(rows));

    m_kind = valueText(u"kind"_s);
    column->addWidget(row(Lang::text(u"Tipo:"_s), m_kind, u"kindRow"_s));

    auto* application = new QWidget(rows);
    auto* applicationRow = new QHBoxLayout(application);
    applicationRow->setContentsMargins(0, 0, 0, 0);
    applicationRow->setSpacing(6);
    m_opensWithIcon = new QLabel(application);
    m_opensWithIcon->setFixedSize(kSmallIconSize, kSmallIconSize);
    m_opensWithName = new QLabel(application);
    m_opensWithName->setObjectName(u"opensWith"_s);
    m_opensWithName->setTextFormat(Qt::PlainText);
    m_opensWithName->setWordWrap(true);
    applicationRow->addWidget(m_opensWithIcon, 0, Qt::AlignVCenter);
    applicationRow->addWidget(m_opensWithName, 1, Qt::AlignVCenter);
    // Kept so refresh can hide the whole row when the model names no application.
    m_opensWithRow = row(Lang::text(u"Abre com:"_s), application, u"opensWithRow"_s);
    column->addWidget(m_opensWithRow);
    column->addWidget(divider(rows));

    m_location = valueText(u"location"_s);
    column->addWidget(row(Lang::text(u"Local:"_s), m_location, u"locationRow"_s));
    m_size = valueText(u"size"_s);
    column->addWidget(row(Lang::text(u"Tamanho:"_s), m_size, u"sizeRow"_s));
    m_onDisk = valueText(u"onDisk"_s);
    column->addWidget(row(Lang::text(u"Tamanho em disco:"_s), m_onDisk, u"onDiskRow"_s));
    m_contents = valueText(u"contents"_s);
    m_contentsRow = row(Lang::text(u"Contém:"_s), m_contents, u"contentsRow"_s);
    column->addWidget(m_contentsRow);

    // Kept so refresh can hide it together with the dates when several items are shown.
    m_datesDivider = divider(rows);
    m_datesDivider->setObjectName(u"datesDivider"_s);
    column->addWidget(m_datesDivider);
    m_created = valueText(u"created"_s);
    m_createdRow = row(Lang::text(u"Criado em:"_s), m_created, u"createdRow"_s);
    column->addWidget(m_createdRow);
    m_modified = valueText(u"modified"_s);
    m_modifiedRow = row(Lang::text(u"Modificado em:"_s), m_modified, u"modifiedRow"_s);
    column->addWidget(m_modifiedRow);
    m_accessed = valueText(u"accessed"_s);
    m_accessedRow = row(Lang::text(u"Acessado em:"_s), m_accessed, u"accessedRow"_s);
    column->addWidget(m_accessedRow);
    column->addWidget(divider(rows));

    auto* attributes = new QWidget(rows);
    auto* boxes = new QVBoxLayout(attributes);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(6);
    m_locked = new QCheckBox(Lang::text(u"Somente leitura"_s), attributes);
    m_locked->setObjectName(u"locked"_s);
    m_locked->setToolTip(Lang::text(u"Bloqueia o item: ele não pode ser alterado nem excluído."_s));
    m_hidden = new QCheckBox(Lang::text(u"Oculto"_s), attributes);
    m_hidden->setObjectName(u"hidden"_s);
    boxes->addWidget(m_locked);
    boxes->addWidget(m_hidden);
    column->addWidget(row(Lang::text(u"Atributos:"_s), attributes, u"attributesRow"_s));
    column->addStretch(1);

    // Only the model's fields change: nothing reaches the disk before OK or Aplicar.
    connect(m_locked, &QCheckBox::toggled, m_model, &PropertiesModel::setLocked);
    connect(m_hidden, &QCheckBox::toggled, m_model, &PropertiesModel::setHidden);
    return rows;
}

QWidget* PropertiesView::makeButtons()
{
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setSpacing(8);
    row->setContentsMargins(12, 12, 12, 12);
    row->addStretch(1);
    auto* ok = new QPushButton(Lang::text(u"OK"_s), buttons);
    ok->setObjectName(u"ok"_s);
    ok->setMinimumWidth(72);
    // The default button: Return presses it in the window.
    ok->setAutoDefault(false);
    ok->setDefault(true);
    auto* cancel = new QPushButton(Lang::text(u"Cancelar"_s), buttons);
    cancel->setObjectName(u"cancel"_s);
    cancel->setAutoDefault(false);
    m_apply = new QPushButton(Lang::text(u"Aplicar"_s), buttons);
    m_apply->setObjectName(u"apply"_s);
    m_apply->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(m_apply);
    // Kept so updateControls can disable OK while writes run.
    m_ok = ok;
    // OK applies and closes only on success; Aplicar applies and leaves the window open; Cancelar
    // closes with nothing written.
    connect(ok, &QPushButton::clicked, this, [this] { apply(true); });
    connect(cancel, &QPushButton::clicked, this, [this] { m_close(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(false); });
    return buttons;
}

// A publish changes several fields at once: one redraw for all of them.
void PropertiesView::scheduleRefresh()
{
    // A refresh is already queued, and it will read every field, including the one just signalled.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // Queued, so it runs only after the current event returns, after all signals of the publish.
    QMetaObject::invokeMethod(this, &PropertiesView::refresh, Qt::QueuedConnection);
}

void PropertiesView::refresh()
{
    // Cleared before reading, so a change signalled while this refresh runs queues a new pass
    // instead of being dropped.
    m_refreshPending = false;
    const QStringList& urls = m_model->urls();
    const bool one = urls.size() == 1;
    const bool isFolder = m_model->isFolder();

    QPalette capsule = m_capsule->palette();
    capsule.setColor(QPalette::Window, TarrowTheme::accent());
    m_capsule->setPalette(capsule);
    m_capsule->setAutoFillBackground(true);

    // One item shows its own icon; several show the generic file icon.
    const QIcon icon = one ? Icons::icon(urls.constFirst()) : QFileIconProvider().icon(QAbstractFileIconProvider::File);
    m_icon->setPixmap(icon.pixmap(kHeaderIconSize, kHeaderIconSize));
    m_name->setFullText(m_model->name());
    m_kind->setFullText(m_model->kind());

    // opensWith gives none for several items or a folder; the row is then hidden and its old icon
    // and name stay behind it unseen.
    const std::optional<Workspace::Application> application = m_model->opensWith();
    m_opensWithRow->setVisible(application.has_value());
    if (application) {
        m_opensWithIcon->setPixmap(application->icon.pixmap(kSmallIconSize, kSmallIconSize));
        m_opensWithName->setText(application->name);
    }

    m_location->setFullText(m_model->location());
    m_size->setFullText(sizeText(m_model->bytes(), m_model->counting()));
    m_onDisk->setFullText(sizeText(m_model->onDisk(), m_model->counting()));
    // A single file has no contents to count, so the row shows only for a folder or for two or
    // more items.
    m_contentsRow->setVisible(isFolder || urls.size() >= 2);
    m_contents->setFullText(contentsText(m_model->files(), m_model->folders()));

    // date() gives none whenever there are several items, hiding all three rows. For one item, a
    // date that cannot be read hides only its own row.
    m_datesDivider->setVisible(one);
    const auto showDate = [](QWidget* row, ClampedLabel* value, const std::optional<QString>& date) {
        row->setVisible(date.has_value());
        if (date)
            value->setFullText(*date);
    };
    showDate(m_createdRow, m_created, m_model->date(PropertiesModel::DateKey::created));
    showDate(m_modifiedRow, m_modified, m_model->date(PropertiesModel::DateKey::modified));
    showDate(m_accessedRow, m_accessed, m_model->date(PropertiesModel::DateKey::accessed));

    updateControls();
}

void PropertiesView::updateControls()
{
    const QStringList& urls = m_model->urls();
    // Without the blockers, setChecked would emit toggled, calling setLocked or setHidden, whose
    // signals schedule yet another refresh.
    const QSignalBlocker lockedBlocker(m_locked);
    const QSignalBlocker hiddenBlocker(m_hidden);
    m_locked->setChecked(m_model->locked());
    m_hidden->setChecked(m_model->hidden());
    // A single item whose name starts with '.' disables the hidden box for the whole selection.
    const bool anyDotName = std::any_of(urls.cbegin(), urls.cend(), [](const QString& path) {
        return Paths::fileName(path).startsWith(u'.');
    });
    // While the writes are under way the choice they carry out stays as it is.
    const bool applying = m_model->applying();
    m_hidden->setEnabled(!anyDotName && !applying);
    m_locked->setEnabled(!applying);
    m_ok->setEnabled(!applying);
    // Aplicar needs a change to write; OK stays enabled without one and then only closes the
    // window.
    m_apply->setEnabled(m_model->changed() && !applying);
}

void PropertiesView::apply(bool closeOnSuccess)
{
    // A click that came before the buttons went off starts nothing twice.
    if (m_model->applying())
        return;
    // Nothing differs from the disk: OK just closes, Aplicar does nothing.
    if (!m_model->changed()) {
        if (closeOnSuccess)
            m_close();
        return;
    }
    // The callback runs after the writes, when the window may already be gone; then it does
    // nothing.
    const QPointer<PropertiesView> self(this);
    m_model->apply([self, closeOnSuccess](const std::optional<QString>& failures) {
        if (!self)
            return;
        // Any failure keeps the window open, even after OK. The model keeps its started values
        // then, so Aplicar stays enabled for another try.
        if (failures)
            self->showAlert(*failures);
        else if (closeOnSuccess)
            self->m_close();
    });
}

void PropertiesView::showAlert(const QString& error)
{
    // At most one alert at a time: the previous one is scheduled for deletion before the new one
    // is made.
    if (m_alert)
        m_alert->deleteLater();
    auto* box = new QMessageBox(this);
    // Window-modal and shown with open(), which returns at once; the box blocks only this window.
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(Lang::text(u"Pelmora"_s));
    // File names and system reasons: never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(error);
    QPushButton* ok = box->addButton(Lang::text(u"OK"_s), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    // The box deletes itself once dismissed, whichever way it closes.
    connect(box, &QMessageBox::finished, box, &QObject::deleteLater);
    m_alert = box;
    box->open();
}
