#pragma once

#include <QFont>

class QLabel;
class QPalette;
class QWidget;
class QColor;

// The text styles the pages share: a size in device-independent pixels, a weight, and the
// dimmed secondary colour of hints and details.
namespace PageText {

// A plain-text label (file names and paths never turn into markup).
QLabel* label(const QString& text, qreal pixelSize, QFont::Weight weight, bool secondary, QWidget* parent);

// A page's section heading, translated: 14 pixels, demi-bold.
QLabel* heading(const QString& portuguese, QWidget* parent);

// `base` at `pixelSize` pixels and `weight`.
QFont font(const QFont& base, qreal pixelSize, QFont::Weight weight = QFont::Normal);

// The dimmed colour of secondary texts.
QColor secondary(const QPalette& palette);

} // namespace PageText
