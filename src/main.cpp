/*
 * Creates the Qt application, sets its organization and application names, marks trace points
 * along the way and returns TarrowApp's run result.
 */
#include "app/TarrowApp.h"
#include "platform/Trace.h"

#include <QApplication>

int main(int argc, char** argv)
{
    Trace::mark("main");
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Orvane"));
    app.setApplicationName(QStringLiteral("Pelmora"));
    Trace::mark("application");
    TarrowApp pelmora;
    return pelmora.run(app);
}
