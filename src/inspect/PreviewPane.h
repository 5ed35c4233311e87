#pragma once

#include "model/FileItem.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class FilePreview;
class QVBoxLayout;
class TarrowState;

// The column at the right of a browser window while its preview is on: a hint with nothing
// selected; with one item its large icon (a folder) or its live preview (anything else) above
// its details; with several their count and total size. It follows the window's selected
// items, the loaded ones in listing order, so an item the filter hides still counts; on the
// gallery page nothing is loaded and the hint stays. It reads the model and the disk, never
// writes, and never waits on the disk: the preview and the creation date are read off the
// main thread.
class PreviewPane : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPane(TarrowState* state, QWidget* parent = nullptr);

    // The preview of the one selected file; null while the content is anything else.
    FilePreview* preview() const { return m_preview; }

    static constexpr int kPreviewHeight = 280;
    static constexpr int kPreviewPadding = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void redraw();
    void rebuild(const QList<FileItem>& items);
    QWidget* none();
    QWidget* one(const FileItem& item);
    QWidget* several(const QList<FileItem>& items);
    QWidget* details(const FileItem& item, QWidget* parent);
    void showPreview(const QString& path);
    void dismantlePreview();
    void readCreationDate(const QString& path);

    TarrowState* m_state;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_previewFrame = nullptr;
    FilePreview* m_preview = nullptr;
    QWidget* m_body = nullptr;

    // The creation date of the one item shown, once read; every change of the model reads it
    // afresh, and a read overtaken by a newer one is dropped.
    QString m_createdPath;
    std::optional<QDateTime> m_created;
    quint64 m_createdRead = 0;
};
