#pragma once

#include <QLabel>

// A plain-text label that wraps at word boundaries (anywhere in a word longer than the line)
// and shows at most a given number of lines, the last one cut with "…". File names, kinds and
// paths are never read as markup. It may be allowed to give up lines when the layout gives it
// less height than it asks; the last line it shows then ends in "…".
class ClampedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClampedLabel(int maxLines, QWidget* parent = nullptr);

    // The whole text; what is shown is cut to the label's lines.
    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }
    // The fewest lines the label keeps when the layout is short of height (at first all of
    // them).
    void setMinimumLines(int lines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The text laid out at `width`, cut to `lines` lines.
    QStringList linesAt(int width, int lines) const;
    int heightOf(int lines) const;
    void refit();

    int m_maxLines;
    int m_minLines;
    QString m_fullText;
};
