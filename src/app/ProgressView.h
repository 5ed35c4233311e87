#pragma once

#include <QPointer>
#include <QWidget>

class FileOperation;
class QLabel;
class QProgressBar;
class QToolButton;

// The content of a progress panel: one copy or move's title, detail, percentage, bar, speed,
// remaining time and remaining items, and the button that cancels it. It redraws at every
// published change of the operation.
class ProgressView : public QWidget {
    Q_OBJECT
public:
    explicit ProgressView(FileOperation* operation, QWidget* parent = nullptr);

    // "42% concluído" for a fraction of 0.427: the percentage is truncated, never rounded.
    static QString percentText(double fraction);

    QToolButton* cancelButton() const { return m_cancel; }
    QLabel* percentLabel() const { return m_percent; }

    static constexpr int kWidth = 440;
    static constexpr int kHeight = 190;

private:
    void refresh();

    QPointer<FileOperation> m_operation;
    QLabel* m_percent = nullptr;
    QToolButton* m_cancel = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_speedLabel = nullptr;
    QLabel* m_speed = nullptr;
    QLabel* m_remainingLabel = nullptr;
    QLabel* m_remaining = nullptr;
    QLabel* m_itemsLabel = nullptr;
    QLabel* m_items = nullptr;
};
