#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class ContentArea;
class PreviewPane;
class QHBoxLayout;
class QVBoxLayout;
class TarrowState;

// The root of every browser window: the bars, the sidebar, the content area, the preview pane
// and the status bar around one model, and the window's two alerts (the permanent-delete
// confirmation and the message). Each region is hosted here; a region whose view does not
// exist yet is an empty place of the region's size.
class TarrowRoot : public QWidget {
    Q_OBJECT
public:
    explicit TarrowRoot(TarrowState* state, QWidget* parent = nullptr);

    // Gives the keyboard focus to the content area's view (see ContentArea::focusView).
    void focusContent();
    // Opens the alerts that are due afresh over the top-level window the root now stands in:
    // an alert open while its window's tab moved elsewhere would stay with the window it left.
    void reopenAlerts();
    bool hasAlert() const { return m_confirmation || m_messageAlert; }

    // The open alerts, for whoever drives the window (tests, the key monitor).
    QMessageBox* deleteConfirmation() const { return m_confirmation; }
    QMessageBox* messageAlert() const { return m_messageAlert; }

    // Fixed region sizes, in device-independent pixels.
    static constexpr int kTopBarHeight = 46;
    static constexpr int kCommandBarHeight = 40;
    static constexpr int kStatusBarHeight = 26;
    static constexpr int kSidebarWidth = 230;
    static constexpr int kPreviewWidth = 300;
    // Narrower, a short alert would shorten its own title.
    static constexpr int kAlertMinimumWidth = 380;

Q_SIGNALS:
    // An alert is about to show; its window is modal to it from then on.
    void alertShowing();
    // The sidebar or a page asks for `folder` in a new browser window.
    void openInNewWindowRequested(const QString& folder);

private:
    void updateRegions();
    void updateAlerts();
    void showDeleteConfirmation();
    void showMessage();
    void confirmationFinished(bool deleteConfirmed);
    void messageFinished();
    void openAlert(QMessageBox* box);

    TarrowState* m_state = nullptr;

    QWidget* m_topBar = nullptr;
    QWidget* m_commandBar = nullptr;
    QWidget* m_sidebar = nullptr;
    ContentArea* m_contentArea = nullptr;
    QWidget* m_previewDivider = nullptr;
    QWidget* m_previewPane = nullptr;
    QPointer<PreviewPane> m_preview;
    QWidget* m_statusDivider = nullptr;
    QWidget* m_statusBar = nullptr;

    QPointer<QMessageBox> m_confirmation;
    QPointer<QMessageBox> m_messageAlert;
};
