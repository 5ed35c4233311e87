// A second Pelmora process on the clipboard, for the tests that check it against other programs:
//   clipboard_peer copy|cut PATH...  puts the items on the clipboard and serves them until killed
//   clipboard_peer read              prints "cut" or "copy", then one path a line, and exits
#include "model/FileClipboard.h"

#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    QTextStream out(stdout);
    if (arguments.value(0) == QLatin1String("read")) {
        const FileClipboard::Contents contents = FileClipboard::contents();
        out << (contents.cut ? "cut" : "copy") << '\n';
        for (const QString& path : contents.urls)
            out << path << '\n';
        return 0;
    }
    if (arguments.value(0) != QLatin1String("copy") && arguments.value(0) != QLatin1String("cut"))
        return 2;
    FileClipboard::writeItems(arguments.mid(1), arguments.value(0) == QLatin1String("cut"));
    out << "ready" << Qt::endl;
    return app.exec();
}
