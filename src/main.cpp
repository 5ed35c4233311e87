#include "model/Hooks.h"
#include "model/Place.h"
#include "model/TarrowTheme.h"

#include <QApplication>
#include <QMainWindow>
#include <QStyleFactory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Orvane"));
    app.setApplicationName(QStringLiteral("Pelmora"));
    TarrowTheme::captureSystemAccent();
    Hooks::useFusionStyle = [] { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); };
    TarrowTheme::apply();
    QMainWindow window;
    window.setWindowTitle(Place::home().title());
    window.resize(1120, 700);
    window.show();
    return app.exec();
}
