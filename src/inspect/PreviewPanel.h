#pragma once

#include <QPointer>
#include <QWidget>

class FilePreview;
class QLabel;

// The one floating preview panel of the program: the items its source names, one at a time,
// large. The source answers how many items there are and which each one is, and is offered
// every event of the panel first; what it leaves, the panel handles itself: the arrow keys
// step among several items, Escape closes. Made on first use and kept for the whole run;
// closing hides it and lets the shown file go, so no movie plays on in a hidden panel. Main
// thread only.
class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    class Source {
    public:
        virtual ~Source() = default;
        virtual int numberOfPreviewItems() = 0;
        // Asked only for indices below the count.
        virtual QString previewItemAt(int index) = 0;
        // True when the source took the event.
        virtual bool handle(QEvent* event) = 0;
    };

    static bool exists();
    static PreviewPanel& shared();

    void setSource(Source* source) { m_source = source; }
    // Asks the source again and shows its first item.
    void reloadData();
    // Shows the panel over the active window, in front, and makes it key.
    void present();

    int count() const { return m_count; }
    int currentIndex() const { return m_index; }
    FilePreview* preview() const { return m_preview; }

    static constexpr int kWidth = 760;
    static constexpr int kHeight = 600;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PreviewPanel();
    void showItem(int index);

    Source* m_source = nullptr;
    FilePreview* m_preview = nullptr;
    QLabel* m_caption = nullptr;
    int m_count = 0;
    int m_index = 0;
};
