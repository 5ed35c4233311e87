#pragma once

#include <QFileDialog>

// The open panel that picks a custom icon's picture: the toolkit's own file dialog, speaking
// the window's language to the letter. Its type column shows the type names the folder views
// show, and its dates and sizes are written as the views write them, where the toolkit's model
// would use its own English type names and the system locale's dates. Main thread.
class IconImageDialog : public QFileDialog {
    Q_OBJECT
public:
    IconImageDialog(QWidget* parent, const QString& title, const QString& folder, const QString& nameFilter);
};
