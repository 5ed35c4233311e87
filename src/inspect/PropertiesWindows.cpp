/*
 * Keeps at most one properties dialog per list of item URLs, in a hash from that list to a weak
 * pointer to the dialog. show() either brings an existing dialog forward or builds a new one: a
 * tinted QDialog holding a PropertiesView over a PropertiesModel that the dialog owns. It then
 * places the dialog, records it and starts the model. The dialog's finished signal leads to
 * windowWillClose(), which drops the entry, cancels the list's entry in PropertiesModel::running()
 * and schedules the dialog's deletion.
 */
#include "PropertiesWindows.h"

#include "PropertiesModel.h"
#include "PropertiesView.h"
#include "model/TarrowTheme.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

PropertiesWindows& PropertiesWindows::shared()
{
    // Made on the first call and never deleted.
    static PropertiesWindows* registry = new PropertiesWindows;
    return *registry;
}

void PropertiesWindows::show(const QStringList& urls)
{
    // A dialog destroyed without passing through windowWillClose leaves a null QPointer here, so a
    // new window opens and the insert below replaces the stale entry.
    if (QDialog* existing = m_windows.value(urls)) {
        existing->raise();
        existing->activateWindow();
        return;
    }
    auto* window = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                            | Qt::WindowCloseButtonHint);
    // Parented to the dialog, so the model is deleted with it.
    auto* model = new PropertiesModel(urls, window);
    window->setWindowTitle(model->windowTitle());
    QPalette tinted = window->palette();
    tinted.setColor(QPalette::Highlight, TarrowTheme::accent());
    window->setPalette(tinted);
    // Both callbacks check this pointer, so a call arriving after the dialog is gone does nothing.
    const QPointer<QDialog> weak(window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PropertiesView(model, [weak] {
        if (weak)
            weak->close();
    }, window));
    window->setFixedSize(PropertiesView::kWidth, PropertiesView::kHeight);
    connect(window, &QDialog::finished, this, [this, weak] {
        if (weak)
            windowWillClose(weak);
    });

    // Read before show(), since the new dialog becomes the active window afterwards. Example: an
    // active frame at (100, 200) puts the dialog at (160, 260).
    if (QWidget* active = QApplication::activeWindow()) {
        window->move(active->frameGeometry().topLeft() + QPoint(kOffset, kOffset));
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Example: a 1920×1040 available area at the origin has centre (959, 519), which puts the
        // 400×540 dialog at (760, 250).
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
    m_windows.insert(urls, window);
    // The count starts only once the dialog is shown and registered.
    model->start();
}

void PropertiesWindows::windowWillClose(QDialog* window)
{
    // The hash is keyed by URLs, so finding the dialog takes a linear scan that compares each
    // QPointer with the raw pointer.
    const auto found = std::find_if(m_windows.begin(), m_windows.end(),
                                    [window](const QPointer<QDialog>& open) { return open == window; });
    // A second finished signal for a dialog that is already dropped ends here.
    if (found == m_windows.end())
        return;
    // Copied before erase(), which invalidates `found`.
    const QStringList urls = found.key();
    m_windows.erase(found);
    if (PropertiesModel* model = PropertiesModel::running().value(urls))
        model->cancel();
    PropertiesModel::running().remove(urls);
    // The view and the model go with the window, once the closing has run its course.
    window->deleteLater();
}
