#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ClampedLabel;
class PropertiesModel;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

// The whole content of a properties window: the "Geral" tab header, the rows describing the
// model's items, the locked and hidden checkboxes, and OK, Cancelar and Aplicar. Every change of
// the model redraws it, reading the model's derived values anew (once per redraw). Applying
// writes in the background with the attributes and OK held still; a failed apply shows an alert
// titled "Pelmora", and the window stays open with the change still pending.
class PropertiesView : public QWidget {
    Q_OBJECT
public:
    // `close` closes the window; the view never closes it otherwise.
    PropertiesView(PropertiesModel* model, std::function<void()> close, QWidget* parent = nullptr);

    // The alert of the last failed apply while it is open.
    QMessageBox* alert() const { return m_alert; }

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 540;

private:
    QWidget* makeHeader();
    QWidget* makeRows();
    QWidget* makeButtons();
    QWidget* row(const QString& title, QWidget* content, const QString& name);
    ClampedLabel* valueText(const QString& name);

    void scheduleRefresh();
    void refresh();
    // The checkboxes and the buttons.
    void updateControls();
    // Writes the change in the background; OK closes the window once it has succeeded.
    void apply(bool closeOnSuccess);
    void showAlert(const QString& error);

    PropertiesModel* m_model;
    std::function<void()> m_close;
    bool m_refreshPending = false;

    QFrame* m_capsule = nullptr;
    QLabel* m_icon = nullptr;
    ClampedLabel* m_name = nullptr;
    ClampedLabel* m_kind = nullptr;
    QWidget* m_opensWithRow = nullptr;
    QLabel* m_opensWithIcon = nullptr;
    QLabel* m_opensWithName = nullptr;
    ClampedLabel* m_location = nullptr;
    ClampedLabel* m_size = nullptr;
    ClampedLabel* m_onDisk = nullptr;
    QWidget* m_contentsRow = nullptr;
    ClampedLabel* m_contents = nullptr;
    QFrame* m_datesDivider = nullptr;
    QWidget* m_createdRow = nullptr;
    ClampedLabel* m_created = nullptr;
    QWidget* m_modifiedRow = nullptr;
    ClampedLabel* m_modified = nullptr;
    QWidget* m_accessedRow = nullptr;
    ClampedLabel* m_accessed = nullptr;
    QCheckBox* m_locked = nullptr;
    QCheckBox* m_hidden = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_apply = nullptr;
    QPointer<QMessageBox> m_alert;
};
