#pragma once

#include <QLabel>

// A plain-text label that wraps at word boundaries (anywhere in a word longer than the line)
// and shows at most a given number of lines, the last one cut with "…". File names, kinds and
// paths are never read as markup.
class ClampedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClampedLabel(int maxLines, QWidget* parent = nullptr);

    // The whole text; what is shown is cut to the label's lines.
    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();

    int m_maxLines;
    QString m_fullText;
};
