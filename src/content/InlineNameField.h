#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>
#include <optional>

// The one-line editor of an item's name. It opens with the name selected up to its extension,
// reports every change of its text through `typed`, and ends exactly once through `done`:
// Return commits, Escape cancels, and losing the focus to another control (Tab, a click
// elsewhere) commits. Switching windows or opening a popup is not an end. Once detached (its
// owner took it away: the rename ended elsewhere, the view was reset or rebuilt), nothing it
// does ends the editing any more.
class InlineNameField : public QLineEdit {
    Q_OBJECT
public:
    using Typed = std::function<void(const QString& text)>;
    using Done = std::function<void(const std::optional<QString>& text)>;

    InlineNameField(const QString& name, bool isFolder, qreal fontSize, bool centered, Typed typed,
                    Done done, QWidget* parent = nullptr);

    // How many UTF-16 units the first selection covers: the whole name for a folder or a name
    // without an extension, else the name up to its last extension.
    static int initialSelectionLength(const QString& name, bool isFolder);

    // The field's height for a font size: the font size plus 8.
    static int heightFor(qreal fontSize);

    void detach() { m_detached = true; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void focusStep(int retriesLeft);
    void finish(const std::optional<QString>& name);

    Done m_done;
    bool m_isFolder = false;
    bool m_detached = false;
    bool m_finished = false;
};
