/*
 * Shows the selected items of a TarrowState as one body widget in a scrolled column, built afresh
 * on every change of selection, items or place: a hint for none, an icon or live preview above
 * details for one, and a count and total for several. The preview frame lives outside the body, at
 * the top of the column, and is kept across rebuilds while a single file stays selected, so its
 * FilePreview keeps its read or its player. The body goes in beneath it, above the trailing
 * stretch. The creation date is read on the listing queue, and an answer that is both current and
 * new rebuilds the body again.
 */
#include "PreviewPane.h"

#include "ClampedLabel.h"
#include "FilePreview.h"
#include "look/PageText.h"
#include "look/PlatformColours.h"
#include "look/SeparatorLine.h"
#include "look/SymbolImage.h"
#include "model/Formatters.h"
#include "model/Icons.h"
#include "model/Lang.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "platform/FileDates.h"
#include "platform/Paths.h"
#include "platform/Queues.h"
#include "platform/VolumeAdmission.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <fcntl.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTopGap = 60;
constexpr int kIconGap = 24;
constexpr int kSymbolSize = 40;
constexpr int kSeveralSpacing = 10;
constexpr int kDetailsPadding = 16;
constexpr int kDetailsSpacing = 10;
constexpr int kDividerGap = 2;
constexpr qreal kBackgroundOpacity = 0.025;

// Builds a ClampedLabel held to `lines` lines, in the page font at the given size and weight,
// carrying `text` through setFullText.
ClampedLabel* clamped(const QString& text, int lines, qreal pixelSize, QFont::Weight weight, const QString& name,
                      QWidget* parent)
{
    auto* label = new ClampedLabel(lines, parent);
    label->setObjectName(name);
    label->setFont(PageText::font(label->font(), pixelSize, weight));
    label->setFullText(text);
    return label;
}

} // namespace

PreviewPane::PreviewPane(TarrowState* state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    // The content is never laid out shorter than it needs: its fixed parts keep their sizes and
    // the long name gives up lines, and what a short pane still cannot hold is cut off at its
    // bottom (the wheel reaches it).
    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(area);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The stretch stays last: the preview frame goes in at index 0 and the body right after it, so
    // both sit at the top and the spare height gathers below them.
    m_column->addStretch(1);
    area->setWidget(content);
    // Set after setWidget, which fills the content with the window colour over the tint.
    content->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    // All three model signals lead to redraw, which also reads the creation date again.
    connect(state, &TarrowState::selectionChanged, this, &PreviewPane::redraw);
    connect(state, &TarrowState::itemsChanged, this, &PreviewPane::redraw);
    connect(state, &TarrowState::placeChanged, this, &PreviewPane::redraw);
    redraw();
}

void PreviewPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A very faint wash of the palette's primary colour, 0.025 opaque, over the whole pane; the
    // viewport and the content leave it showing through.
    painter.fillRect(rect(), PlatformColours::faded(PlatformColours::primary(palette()), kBackgroundOpacity));
}

// A rebuild here reuses the creation date already held rather than reading it again.
void PreviewPane::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The symbol is tinted once, when drawn: a new appearance draws it again.
    if (event->type() == QEvent::PaletteChange)
        rebuild(m_state->selectedItems());
}

void PreviewPane::redraw()
{
    // Read once per redraw: with a large selection, building the list is the redraw's cost.
    const QList<FileItem> items = m_state->selectedItems();
    // Only a selection of exactly one item reads a date, folders included; the answer comes later
    // and rebuilds on its own, so the body is built now without it.
    if (items.size() == 1)
        readCreationDate(items.first().id);
    rebuild(items);
}

void PreviewPane::rebuild(const QList<FileItem>& items)
{
    // The body is built first, because one() for a file makes or reuses the preview frame; only a
    // selection other than a single file dismantles it, so a file following a file keeps its
    // FilePreview.
    QWidget* body = nullptr;
    if (items.isEmpty())
        body = none();
    else if (items.size() == 1)
        body = one(items.first());
    else
        body = several(items);
    if (items.size() != 1 || items.first().isFolder)
        dismantlePreview();
    // The old body leaves the layout and the screen at once; deleteLater frees it once control is
    // back in the event loop.
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    // Index 1 puts the body under the preview frame when there is one; otherwise the body takes
    // the top.
    m_column->insertWidget(m_previewFrame ? 1 : 0, m_body);
    // At once rather than when the layout gets to it: the pane is read in the same turn.
    m_body->show();
}

QWidget* PreviewPane::none()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, kTopGap, 0, 0);
    QLabel* hint = PageText::label(Lang::text(u"Selecione um arquivo para visualizar."_s), 12.5, QFont::Normal, true, body);
    hint->setObjectName(u"hint"_s);
    hint->setAlignment(Qt::AlignHCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    return body;
}

QWidget* PreviewPane::one(const FileItem& item)
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (item.isFolder) {
        auto* icon = new QLabel(body);
        icon->setObjectName(u"itemIcon"_s);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(Icons::folderIcon(item.id).pixmap(FilePreview::kIconSize, FilePreview::kIconSize));
        icon->setContentsMargins(0, kIconGap, 0, kIconGap);
        // The icon's height is fixed at 128 + 2 × 24 = 176, its gaps included.
        icon->setFixedHeight(FilePreview::kIconSize + 2 * kIconGap);
        column->addWidget(icon);
    } else {
        // A file gets no widget of its own in the body: its preview sits in the separate frame
        // above, so the body starts with the separator.
        showPreview(item.id);
    }
    column->addWidget(SeparatorLine::make(body));
    column->addWidget(details(item, body));
    return body;
}

QWidget* PreviewPane::several(const QList<FileItem>& items)
{
    // Sizes below 1 are left out so a negative size cannot lower the sum: sizes 100, -1 and 0 give
    // 100, and a total of 0 shows no size label.
    qint64 total = 0;
    for (const FileItem& item : items) {
        if (item.size >= 1)
            total += item.size;
    }
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, kTopGap, 0, 0);
    column->setSpacing(kSeveralSpacing);
    auto* symbol = new QLabel(body);
    symbol->setAlignment(Qt::AlignHCenter);
    symbol->setPixmap(symbolImage(u"doc.on.doc"_s, PlatformColours::secondary(palette())).pixmap(kSymbolSize, kSymbolSize));
    column->addWidget(symbol);
    // Plain digits: the count is never grouped, and each word is translated on its own.
    const QString count = QString::number(items.size()) + u' ' + Lang::text(u"itens"_s) + u' ' + Lang::text(u"selecionados"_s);
    QLabel* countLabel = PageText::label(count, 13, QFont::DemiBold, false, body);
    countLabel->setObjectName(u"count"_s);
    countLabel->setAlignment(Qt::AlignHCenter);
    column->addWidget(countLabel);
    if (total >= 1) {
        auto* totalLabel = new QLabel(body);
        totalLabel->setObjectName(u"total"_s);
        totalLabel->setTextFormat(Qt::PlainText);
        totalLabel->setForegroundRole(QPalette::PlaceholderText);
        totalLabel->setText(Formatters::bytes(total));
        totalLabel->setAlignment(Qt::AlignHCenter);
        column->addWidget(totalLabel);
    }
    return body;
}

QWidget* PreviewPane::details(const FileItem& item, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(kDetailsPadding, kDetailsPadding, kDetailsPadding, kDetailsPadding);
    column->setSpacing(kDetailsSpacing);
    // The name may take up to three lines, and it always keeps at least one.
    ClampedLabel* name = clamped(item.name, 3, 14, QFont::DemiBold, u"itemName"_s, block);
    name->setMinimumLines(1);
    column->addWidget(name);
    QLabel* kind = PageText::label(item.kind, 12, QFont::Normal, true, block);
    kind->setObjectName(u"itemKind"_s);
    column->addWidget(kind);
    column->addSpacing(kDividerGap);
    column->addWidget(SeparatorLine::make(block));
    column->addSpacing(kDividerGap);
    column->addWidget(PageText::label(Lang::text(u"Detalhes"_s), 12.5, QFont::DemiBold, false, block));

    // Each detail is a caption translated from its Portuguese key, set above a value of up to two
    // selectable lines; `name` becomes the row's object name.
    const auto row = [block, column](const QString& portuguese, const QString& value, const QString& name) {
        auto* pair = new QWidget(block);
        pair->setObjectName(name);
        auto* lines = new QVBoxLayout(pair);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(1);
        lines->addWidget(PageText::label(Lang::text(portuguese), 11, QFont::Normal, true, pair));
        ClampedLabel* shown = clamped(value, 2, 12, QFont::Normal, u"value"_s, pair);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(shown);
        column->addWidget(pair);
    };
    // A negative size shows no row; a size of zero still shows.
    if (item.size >= 0)
        row(u"Tamanho"_s, Formatters::bytes(item.size), u"sizeRow"_s);
    row(u"Data de modificação"_s, Formatters::date().format(item.modified), u"modifiedRow"_s);
    // The date shows only when it belongs to this item; after a change of path it stays unset
    // until the new read answers.
    if (m_created && m_createdPath == item.id)
        row(u"Criado em"_s, Formatters::date().format(*m_created), u"createdRow"_s);
    row(u"Local"_s, Places::displayName(Paths::parent(item.id)), u"locationRow"_s);
    return block;
}

void PreviewPane::showPreview(const QString& path)
{
    // The frame is made once and kept across rebuilds. Its height is fixed at 280 + 2 × 12 = 304,
    // and it goes in at index 0, above the body that is inserted afterwards.
    if (!m_previewFrame) {
        m_previewFrame = new QWidget(this);
        m_previewFrame->setObjectName(u"previewFrame"_s);
        auto* frame = new QVBoxLayout(m_previewFrame);
        frame->setContentsMargins(kPreviewPadding, kPreviewPadding, kPreviewPadding, kPreviewPadding);
        // Pictures are read for a longest side of 280, the height the preview is drawn at.
        m_preview = new FilePreview(kPreviewHeight, m_previewFrame);
        m_preview->setFixedHeight(kPreviewHeight);
        frame->addWidget(m_preview);
        m_previewFrame->setFixedHeight(kPreviewHeight + 2 * kPreviewPadding);
        m_column->insertWidget(0, m_previewFrame);
        m_previewFrame->show();
    }
    m_preview->setUrl(path);
}

void PreviewPane::dismantlePreview()
{
    if (!m_previewFrame)
        return;
    // Closing first abandons the read and stops the player, letting the file go, before the frame
    // waits on deleteLater.
    m_preview->closePreview();
    m_column->removeWidget(m_previewFrame);
    m_previewFrame->hide();
    m_previewFrame->deleteLater();
    m_previewFrame = nullptr;
    m_preview = nullptr;
}

void PreviewPane::readCreationDate(const QString& path)
{
    // Every call raises the counter, so a read still under way is dropped when it answers, even
    // when this call starts no read.
    const quint64 read = ++m_createdRead;
    // A new path forgets the old date, so details never shows one item's date for another.
    if (path != m_createdPath) {
        m_createdPath = path;
        m_created.reset();
    }
    const QPointer<QObject> self(this);
    // An unanswering volume is not read at all: the call returns, and the date stays unset.
    if (!VolumeAdmission::isAnswering(path))
        return;
    Queues::listing().start([self, read, path] {
        // The admission is taken on the worker; a path it does not admit is left unread, and no
        // answer is posted.
        const VolumeAdmission admission(path, &Queues::listing());
        if (!admission.admitted())
            return;
        const std::optional<QDateTime> created = FileDates::birthTime(AT_FDCWD, Paths::encoded(path).constData());
        Queues::onMain(self, [self, read, path, created] {
            auto* pane = static_cast<PreviewPane*>(self.data());
            // A stale answer, or one equal to the date already held (an empty optional included),
            // changes nothing and rebuilds nothing.
            if (read != pane->m_createdRead || created == pane->m_created)
                return;
            pane->m_created = created;
            // The rebuild takes the selection as it is now; for the same file setUrl leaves the
            // preview as it is.
            pane->rebuild(pane->m_state->selectedItems());
        });
    });
}
