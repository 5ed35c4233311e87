#include "InlineNameField.h"

#include "platform/Text.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {
// A field made inside a cell that is only being built is not on screen yet; it asks for the
// focus again a few times, 30 ms apart, before giving up (shown, but without the focus).
constexpr int kFocusRetryMs = 30;
constexpr int kFocusRetries = 10;
// The field is the font size plus this many pixels high.
constexpr int kFieldExtraHeight = 8;
constexpr int kMinimumFieldWidth = 80;
} // namespace

InlineNameField::InlineNameField(const QString& name, bool isFolder, qreal fontSize, bool centered,
                                 Typed typed, Done done, QWidget* parent)
    : QLineEdit(name, parent), m_done(std::move(done)), m_isFolder(isFolder)
{
    QFont f = font();
    f.setPixelSize(qRound(fontSize));
    setFont(f);
    setAlignment(centered ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    setFrame(true);
    setTextMargins(1, 0, 1, 0);
    setMinimumWidth(kMinimumFieldWidth);
    setFixedHeight(heightFor(fontSize));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QLineEdit::textEdited, this, [typed = std::move(typed)](const QString& text) {
        if (typed)
            typed(text);
    });
    QTimer::singleShot(kFocusRetryMs, this, [this] { focusStep(kFocusRetries); });
}

int InlineNameField::initialSelectionLength(const QString& name, bool isFolder)
{
    if (isFolder || Text::extension(name).isEmpty())
        return int(name.size());
    return int(Text::baseName(name).size());
}

int InlineNameField::heightFor(qreal fontSize)
{
    return qRound(fontSize) + kFieldExtraHeight;
}

void InlineNameField::focusStep(int retriesLeft)
{
    if (m_finished || m_detached)
        return;
    if (isVisible() && window()->isVisible()) {
        setFocus(Qt::OtherFocusReason);
        setSelection(0, initialSelectionLength(text(), m_isFolder));
        return;
    }
    if (retriesLeft > 0)
        QTimer::singleShot(kFocusRetryMs, this, [this, retriesLeft] { focusStep(retriesLeft - 1); });
}

void InlineNameField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        finish(std::nullopt);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        finish(text());
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void InlineNameField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A window switch or a menu takes the focus only for a while: it comes back here.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // A field being hidden or taken away loses the focus too; that is no end of the editing.
    if (m_detached || !isVisible())
        return;
    finish(text());
}

void InlineNameField::finish(const std::optional<QString>& name)
{
    if (m_finished)
        return;
    m_finished = true;
    // After the current event, and whether or not this field still exists then: the model's
    // answer takes the field away, and a field taken away meanwhile must still deliver.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = m_done, name] { if (done) done(name); },
        Qt::QueuedConnection);
}
