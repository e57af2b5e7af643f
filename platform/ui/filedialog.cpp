#include "filedialog.h"
#include "columnfit.h"
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

namespace qv {

namespace {

/** The file list's sizes and dates in the suite's form. Qt's file-system model formats them with the
 *  machine's locale, which the suite's default locale does not reach. */
class SuiteFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == 3) {
            const QDateTime when = files->lastModified(source);
            return when.isValid() ? when.toString(QStringLiteral("dd-MM-yyyy HH:mm")) : QString();
        }
        if (index.column() == 1 && !files->isDir(source))
            return QLocale().formattedDataSize(files->size(source), 1, QLocale::DataSizeTraditionalFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

void MakeSuiteFileDialog(QFileDialog* dialog)
{
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    auto* files = dialog->findChild<QFileSystemModel*>();
    dialog->setProxyModel(new SuiteFileList(dialog));
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!files || !list)
        return;
    QPointer<QTreeView> view(list);
    const auto fit = [view] {
        if (view)
            WidenColumns(view);
    };
    // After each folder is read, and once the view has laid its rows out.
    QObject::connect(files, &QFileSystemModel::directoryLoaded, list, [fit] { QTimer::singleShot(0, fit); });
    QObject::connect(files, &QFileSystemModel::rowsInserted, list, [fit] { QTimer::singleShot(0, fit); });
}

QString RunSuiteFileDialog(QWidget* parent, FileDialogKind kind, const QString& title, const QString& start,
                           const QString& filter)
{
    QFileDialog dialog(parent, title, start, kind == FileDialogKind::Folder ? QString() : filter);
    MakeSuiteFileDialog(&dialog);
    switch (kind) {
    case FileDialogKind::Open:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileDialogKind::Save:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        break;
    case FileDialogKind::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace qv
