#include "model/Place.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Orvane"));
    app.setApplicationName(QStringLiteral("Pelmora"));
    QMainWindow window;
    window.setWindowTitle(Place::home().title());
    window.resize(1120, 700);
    window.show();
    return app.exec();
}
