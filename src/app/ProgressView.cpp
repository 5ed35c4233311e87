#include "ProgressView.h"

#include "model/FileOperation.h"
#include "model/Formatters.h"
#include "model/Lang.h"
#include "platform/Text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kPadding = 18;
constexpr int kRowSpacing = 10;
// The bar moves in tenths of a percent: smooth enough, and an int range.
constexpr int kBarSteps = 1000;
// A thin bar and a small cancel button leave room for every row at the panel's fixed height.
constexpr int kBarHeight = 6;
constexpr int kCancelSize = 18;

QLabel* textLabel(double pixelSize, QWidget* parent, bool secondary = false)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(qRound(pixelSize));
    label->setFont(font);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        label->setPalette(palette);
    }
    return label;
}

} // namespace

ProgressView::ProgressView(FileOperation* operation, QWidget* parent)
    : QWidget(parent)
    , m_operation(operation)
{
    QLabel* title = textLabel(14, this);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setText(operation->title());

    QLabel* detail = textLabel(12, this, true);
    const int textWidth = kWidth - 2 * kPadding;
    detail->setText(detail->fontMetrics().elidedText(operation->detail(), Qt::ElideMiddle, textWidth));
    detail->setToolTip(Text::plainToolTip(operation->detail()));

    m_percent = textLabel(12.5, this);
    // A glyph in the palette's text colour, readable on the light and the dark theme alike, and
    // no taller than the percentage line, so every row fits the panel. The panel is never
    // active: its inactive colours are the ones drawn, so they get the text colour too.
    m_cancel = new QToolButton(this);
    m_cancel->setAutoRaise(true);
    m_cancel->setFocusPolicy(Qt::NoFocus);
    m_cancel->setText(QStringLiteral("\u2715"));
    m_cancel->setFixedSize(kCancelSize, kCancelSize);
    QPalette glyph = m_cancel->palette();
    const QColor text = glyph.color(QPalette::Active, QPalette::WindowText);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        glyph.setColor(group, QPalette::ButtonText, text);
    m_cancel->setPalette(glyph);
    connect(m_cancel, &QToolButton::clicked, this, [this] {
        if (!m_operation)
            return;
        m_operation->cancel();
        // The engine still removes its partial file before it closes the panel; the panel goes
        // at once, so the cancel is seen to have been taken.
        window()->hide();
    });
    auto* percentRow = new QHBoxLayout;
    percentRow->setContentsMargins(0, 0, 0, 0);
    percentRow->addWidget(m_percent);
    percentRow->addStretch(1);
    percentRow->addWidget(m_cancel);

    m_bar = new QProgressBar(this);
    m_bar->setRange(0, kBarSteps);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(kBarHeight);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(3);
    m_speedLabel = textLabel(11.5, this, true);
    m_speed = textLabel(11.5, this);
    m_remainingLabel = textLabel(11.5, this, true);
    m_remaining = textLabel(11.5, this);
    m_itemsLabel = textLabel(11.5, this, true);
    m_items = textLabel(11.5, this);
    grid->addWidget(m_speedLabel, 0, 0);
    grid->addWidget(m_speed, 0, 1);
    grid->addWidget(m_remainingLabel, 1, 0);
    grid->addWidget(m_remaining, 1, 1);
    grid->addWidget(m_itemsLabel, 2, 0);
    grid->addWidget(m_items, 2, 1);
    grid->setColumnStretch(2, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kRowSpacing);
    column->addWidget(title);
    column->addWidget(detail);
    column->addLayout(percentRow);
    column->addWidget(m_bar);
    column->addLayout(grid);
    column->addStretch(1);

    connect(operation, &FileOperation::fractionChanged, this, &ProgressView::refresh);
    connect(operation, &FileOperation::bytesPerSecondChanged, this, &ProgressView::refresh);
    connect(operation, &FileOperation::itemsLeftChanged, this, &ProgressView::refresh);
    connect(operation, &FileOperation::bytesLeftChanged, this, &ProgressView::refresh);
    connect(operation, &FileOperation::finishedChanged, this, &ProgressView::refresh);
    refresh();
}

QString ProgressView::percentText(double fraction)
{
    const int percent = static_cast<int>(fraction * 100);
    return QString::number(percent) + QStringLiteral("% ") + Lang::text(QStringLiteral("concluído"));
}

void ProgressView::refresh()
{
    if (!m_operation)
        return;
    const FileOperation& op = *m_operation;
    m_percent->setText(percentText(op.fraction()));
    m_cancel->setToolTip(Lang::text(QStringLiteral("Cancelar")));
    m_bar->setValue(static_cast<int>(std::clamp(op.fraction(), 0.0, 1.0) * kBarSteps));
    m_speedLabel->setText(Lang::text(QStringLiteral("Velocidade:")));
    m_speed->setText(Formatters::bytes(static_cast<qint64>(op.bytesPerSecond())) + QStringLiteral("/s"));
    m_remainingLabel->setText(Lang::text(QStringLiteral("Tempo restante:")));
    m_remaining->setText(op.remainingText());
    m_itemsLabel->setText(Lang::text(QStringLiteral("Itens restantes:")));
    // The byte count follows once the worker has summed the sources.
    m_items->setText(op.bytesLeft() < 0 ? QString::number(op.itemsLeft())
                                        : QString::number(op.itemsLeft()) + QStringLiteral(" (")
                                              + Formatters::bytes(op.bytesLeft()) + QLatin1Char(')'));
}
