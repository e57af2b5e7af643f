#include "filedialog.h"
#include "columnfit.h"
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <functional>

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

/** Grows dialog (never shrinks it) by what its list's columns lack of the list's width, inside the free
 *  area of its screen and keeping its centre where the room allows. */
void RoomForColumns(QFileDialog* dialog, QTreeView* list)
{
    const int missing = list->header()->length() - list->viewport()->width();
    const QScreen* screen = dialog->screen();
    if (missing <= 0 || !screen)
        return;
    const QRect free = screen->availableGeometry();
    const QRect inner = dialog->geometry(), outer = dialog->frameGeometry();
    const int frameLeft = inner.left() - outer.left(), frameRight = outer.right() - inner.right();
    const int width = qMin(inner.width() + missing, free.width() - frameLeft - frameRight);
    if (width <= inner.width())
        return;
    const int left = qBound(free.left() + frameLeft, inner.left() - (width - inner.width()) / 2,
                            free.right() + 1 - frameRight - width);
    dialog->setGeometry(left, inner.top(), width, inner.height());
}

/** Runs fit once the dialog it watches shows, after what its show does. */
class OnShow : public QObject {
public:
    OnShow(QWidget* dialog, std::function<void()> fit) : QObject(dialog), m_fit(std::move(fit))
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            QTimer::singleShot(0, this, m_fit);
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> m_fit;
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
    QPointer<QFileDialog> shown(dialog);
    const auto fit = [view, shown] {
        if (!view)
            return;
        WidenColumns(view);
        // The columns whole inside the list at the size it opens at, not only once the user widens it.
        if (shown && shown->isVisible())
            RoomForColumns(shown, view);
    };
    // After each folder is read, once the view has laid its rows out, and when it shows (a folder read before).
    QObject::connect(files, &QFileSystemModel::directoryLoaded, list, [fit] { QTimer::singleShot(0, fit); });
    QObject::connect(files, &QFileSystemModel::rowsInserted, list, [fit] { QTimer::singleShot(0, fit); });
    new OnShow(dialog, fit);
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
    case FileDialogKind::OpenAny:
        dialog.setFileMode(QFileDialog::AnyFile);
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
