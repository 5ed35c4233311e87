#include "IconImageDialog.h"

#include "model/Formatters.h"
#include "model/Lang.h"
#include "platform/FileKinds.h"

#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QMutex>

namespace {

// The toolkit's icons, with the type names of the program's own listing. Asked from the
// dialog's gathering thread, and kept for the whole run: the dialog does not own its provider,
// and its model may still ask while the dialog goes.
class KindNames : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return Lang::text(QStringLiteral("Pasta de arquivos"));
        QMutexLocker lock(&m_mutex);
        return m_kinds.of(info.fileName());
    }

private:
    mutable QMutex m_mutex;
    mutable FileKinds m_kinds;
};

KindNames& kindNames()
{
    static KindNames provider;
    return provider;
}

// The dialog's listing with the size and date columns written by the program's formatters.
class ProgramFormats : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        // The toolkit's columns: name, size, type, date modified.
        switch (index.column()) {
        case 1:
            return files->isDir(source) ? QString() : Formatters::bytes(files->size(source));
        case 3:
            return Formatters::date().format(files->lastModified(source));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

} // namespace

IconImageDialog::IconImageDialog(QWidget* parent, const QString& title, const QString& folder, const QString& nameFilter)
    : QFileDialog(parent, title, folder)
{
    // Only the toolkit's own dialog can be given the program's names and formats.
    setOption(QFileDialog::DontUseNativeDialog);
    setLocale(Lang::locale());
    setIconProvider(&kindNames());
    setProxyModel(new ProgramFormats(this));
    setFileMode(QFileDialog::ExistingFile);
    setNameFilter(nameFilter);
}
