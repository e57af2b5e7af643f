// The archive control's actions on one file (open, open folder, print, e-mail, rename, remove) and the
// subfolder tree's menu.
#include "ucqvfilecabinet.h"

#include "archivestate.h"
#include "archivestore.h"
#include "compose.h"
#include "connection.h"
#include "filelistmodel.h"
#include "frmremover.h"
#include "prompter.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTreeView>
#include <QTreeWidget>

namespace qv::archive {

namespace {

// Runs the commands on the selected archive file and creates subfolders for the contact. The file
// commands start in commandItem, which supplies the document's id, name and folder. Open and print
// then hand a path to the desktop and mail prefills a message, while rename and remove go through
// the archive engine and turn its outcome into a message box or a reported error. The subfolder
// menu is rebuilt from the catalogue on a right click, and its entries lead to createSubfolder.
// Commands that change rows or folders refill the widgets afterwards, because the list does not
// follow the database by itself.
const QString kTitle = QStringLiteral("Arquivo Documental");

/** Hands path to the desktop's program for verb; when none takes it the user is told where it lies, so a
 *  click that did nothing is never taken for one still at work. */
void OpenWithProgram(const QString& path, const QString& verb, const QString& failure)
{
    if (!qv::prompter().ShellExecute(path, verb))
        qv::prompter().Notice(failure + QDir::toNativeSeparators(path), kTitle);
}

QString NotFoundMessage(const QString& name, const QString& folder)
{
    return QStringLiteral("O ficheiro '") + name + QStringLiteral("' não existe ou não tem acesso ao caminho indicado.") + Br()
         + Br() + Br() + QStringLiteral("Ficheiro: ") + name + Br() + Br() + QStringLiteral("Caminho: ") + folder;
}

} // namespace

// Callers pass nullptr for the values they do not need, so selectedItem has to accept null for
// each of the three pointers.
bool ucQvFileCabinet::commandItem(const QString& procedure, qint64* docId, QString* name, QString* folder)
{
    if (m_model->rowCount() == 0)
        return false;
    if (selectedItem(docId, name, folder))
        return true;
    // Rows without a selection count as an error, unlike an empty list. mnDuplicar_Click reports
    // the same number and text from its own check, so change both together.
    ReportControlError(procedure, 91, QStringLiteral("Variável de objecto ou variável de bloco With não definida."));
    return false;
}

void ucQvFileCabinet::mnVisualizar_Click()
{
    QString name, folder;
    if (!commandItem(QStringLiteral("mnVisualizar_Click"), nullptr, &name, &folder))
        return;
    // Joined without a separator, so the folder has to carry its own at the end: "C:\docs\" and
    // "a.txt" give "C:\docs\a.txt". Print and mail build their paths the same way.
    const QString file = folder + name;
    // "Not found" is told from the disk; the desktop's handler is asked only for a file that is there.
    if (!QFileInfo(file).isFile()) {
        qv::MsgBox(NotFoundMessage(name, folder), qv::Mb::Critical, kTitle);
        return;
    }
    OpenWithProgram(file, QStringLiteral("open"),
                    QStringLiteral("Não foi possível abrir o ficheiro: nenhum programa o abriu. Ficheiro: "));
}

void ucQvFileCabinet::mnAbrirDirectorio_Click()
{
    QString name, folder;
    if (!commandItem(QStringLiteral("mnAbrirDirectorio_Click"), nullptr, &name, &folder))
        return;
    // Tests the folder and not the file, so the folder still opens when the document itself has
    // gone from it.
    if (!QFileInfo(folder).isDir()) {
        qv::MsgBox(QStringLiteral("O directório '") + name + QStringLiteral("' não existe ou não tem acesso ao caminho indicado.")
                       + Br() + Br() + Br() + QStringLiteral("Caminho: ") + folder,
                   qv::Mb::Critical, kTitle);
        return;
    }
    OpenWithProgram(folder, QStringLiteral("open"),
                    QStringLiteral("Não foi possível abrir o directório: nenhum programa o abriu. Caminho: "));
}

void ucQvFileCabinet::mnImprimir_Click()
{
    QString name, folder;
    if (!commandItem(QStringLiteral("mnImprimir_Click"), nullptr, &name, &folder))
        return;
    if (!QFileInfo(folder + name).isFile()) {
        qv::MsgBox(NotFoundMessage(name, folder), qv::Mb::Critical, kTitle);
        return;
    }
    OpenWithProgram(folder + name, QStringLiteral("print"),
                    QStringLiteral("Não foi possível imprimir o ficheiro: nenhum programa o imprimiu. Ficheiro: "));
}

void ucQvFileCabinet::mnEnviar_Click()
{
    const QString procedure = QStringLiteral("mnEnviar_Click");
    QString name, folder;
    if (!commandItem(procedure, nullptr, &name, &folder))
        return;
    DbFailure error;
    // No recipient object means the lookup gave no result and ends the command. A recipient with
    // an empty address is accepted: the message then opens without one.
    const std::optional<MailRecipient> recipient = DefaultRecipient(connection(), m_contactoId, &error);
    if (!recipient) {
        ReportControlError(procedure, error.number, error.description);
        return;
    }
    qv::mail::Message m;
    m.to = recipient->address;
    // The name is filled in together with an address, so the message does not show a recipient
    // that it cannot be sent to.
    if (!m.to.isEmpty())
        m.toName = recipient->name;
    m.subject = QStringLiteral(" ");
    m.text = QStringLiteral(" ");
    m.attachments << folder + name;
    m.returnReceipt = true;
    qv::mail::Compose(m); // the user completes and sends it, or drops it
}

void ucQvFileCabinet::mnRename_Click()
{
    const QString procedure = QStringLiteral("mnRename_Click");
    qint64 docId = 0;
    QString name;
    if (!commandItem(procedure, &docId, &name, nullptr))
        return;
    DbFailure error;
    // Read before the input box opens, so the user is not asked for a new name for a document
    // whose row can no longer be read.
    if (!ReadDocument(connection(), docId, &error)) {
        ReportControlError(procedure, error.number, error.description);
        return; // the row is gone: nothing said
    }
    const QString typed =
        qv::prompter().InputBox(QStringLiteral("Digite o nome para o novo ficheiro:"), QStringLiteral("Mudar o nome"), name);
    // An empty answer ends the command before disk or row is touched, so a name cannot be blanked
    // here.
    if (typed.isEmpty())
        return;
    // The typed text goes in as it is. Judging the name is left to RenameDocument, which answers
    // BadName, and the disk and the row are changed there as one operation with one outcome.
    const RenameResult r = RenameDocument(connection(), docId, typed, StorageRoot(m_fndKey));
    // Every outcome but Renamed returns from inside the switch, so the refresh below runs after a
    // successful rename alone.
    switch (r.outcome) {
    case RenameOutcome::NoRow:
        return;
    case RenameOutcome::BadName:
        qv::MsgBox(r.message.isEmpty() ? InvalidNameMessage() : r.message, qv::Mb::Information, QStringLiteral("Mudar o nome"));
        return;
    case RenameOutcome::DiskFailed:
        qv::MsgBox(QStringLiteral("Erro: Não foi possível mudar o nome do ficheiro. ") + Br() + Br() + r.message,
                   qv::Mb::Critical, QStringLiteral("Mudar o nome"));
        return;
    case RenameOutcome::RowFailed:
        // The file got its old name back: disk and row agree again.
        ReportControlError(procedure, r.db.number, r.db.description);
        qv::MsgBox(QStringLiteral("Erro: Não foi possível mudar o nome do ficheiro. ") + Br() + Br() + r.db.description,
                   qv::Mb::Critical, QStringLiteral("Mudar o nome"));
        return;
    case RenameOutcome::Renamed:
        break;
    }
    refreshList();
    // The refill loses the old selection, and the name has changed, so the item is found again by
    // id: document 57 has the key "#57" before and after the rename.
    selectKey(QLatin1Char('#') + QString::number(docId));
}

void ucQvFileCabinet::mnRemover_Click()
{
    const QString procedure = QStringLiteral("mnRemover_Click");
    qint64 docId = 0;
    QString name;
    if (!commandItem(procedure, &docId, &name, nullptr))
        return;
    bool cancelled = false, withFile = false;
    {
        // The dialog lives in its own block: both answers are copied out before it is destroyed,
        // and it is gone before the removal starts and further message boxes appear.
        FrmRemover dialog(this);
        dialog.Label1->setText(QStringLiteral("Deseja remover o ficheiro '") + name + QStringLiteral("' definitivamente?"));
        dialog.exec();
        cancelled = dialog.Cancelar;
        withFile = dialog.Option2->isChecked();
    }
    if (cancelled)
        return;
    // withFile false removes the link and leaves the file on disk; true asks for the file to be
    // deleted too. The storage root is passed along for that deletion.
    const RemoveResult r = RemoveDocument(connection(), docId, withFile, StorageRoot(m_fndKey));
    // Unlike rename, nearly all outcomes go on to the refresh, including NoRow: a row that has
    // already gone must also vanish from the list.
    switch (r.outcome) {
    case RemoveOutcome::DeleteFailed:
        qv::MsgBox(QStringLiteral("Erro: Não foi possível eliminar o ficheiro. ") + Br() + Br() + r.message, qv::Mb::Critical,
                   QStringLiteral("Remover Ficheiro"));
        break;
    case RemoveOutcome::FileKept:
        qv::MsgBox(QStringLiteral("O ficheiro '") + name
                       + QStringLiteral("' também está registado noutros documentos do arquivo: foi removida só esta ligação "
                                        "e o ficheiro foi mantido no disco."),
                   qv::Mb::Information, QStringLiteral("Remover Ficheiro"));
        break;
    case RemoveOutcome::BadName:
        qv::MsgBox(r.message.isEmpty() ? InvalidNameMessage() : r.message, qv::Mb::Information, QStringLiteral("Remover Ficheiro"));
        break;
    case RemoveOutcome::DbFailed:
        ReportControlError(procedure, r.db.number, r.db.description);
        if (!withFile)
            return; // the link only: the command ends at the failed deletion
        break;
    case RemoveOutcome::NoRow:
    case RemoveOutcome::LinkRemoved:
    case RemoveOutcome::FileRemoved:
        break;
    }
    refreshList();
}

void ucQvFileCabinet::listColumnClick(int column)
{
    // Ascending on each click: a second click on the same column does not reverse the order.
    m_model->sort(column, Qt::AscendingOrder);
}

void ucQvFileCabinet::TreeView2_MouseUp(Qt::MouseButton button, const QPoint& globalPos)
{
    // The menu belongs to the main folder. An empty key, meaning no node was recorded for this
    // click, counts as the main folder, while a right click on another subfolder shows nothing.
    if (button == Qt::RightButton
        && (m_clickedFolderKey.isEmpty() || m_clickedFolderKey == QLatin1String("#Main"))) {
        DbFailure error;
        // Read anew for each menu, so changes to the catalogue show at the next right click.
        const std::optional<QStringList> names = FolderCatalogue(connection(), &error);
        if (!names) {
            ReportControlError(QStringLiteral("TreeView2_MouseUp"), error.number, error.description);
            return; // the clicked key stays as it was
        }
        // Entry 0 is kept and reused; the others are deleted, which also takes them out of the
        // menu. With four entries and two names now, entries 3, 2 and 1 go, entry 0 gets the first
        // name and a new entry 1 the second.
        while (m_catalogueItems.size() > 1)
            delete m_catalogueItems.takeLast();
        for (int i = 0; i < names->size(); ++i) {
            if (i >= m_catalogueItems.size()) {
                QAction* a = mnDirectorioCriar->addAction(QString());
                a->setObjectName(QStringLiteral("mnDirectorioCriarI"));
                a->setProperty("Index", i);
                // The index is captured by value. The handler looks the name up when the entry is
                // clicked, so an entry acts on the text it shows.
                connect(a, &QAction::triggered, this, [this, i] { mnDirectorioCriarI_Click(i); });
                m_catalogueItems << a;
            }
            m_catalogueItems[i]->setVisible(true);
            m_catalogueItems[i]->setText(names->at(i));
        }
        const bool any = !names->isEmpty();
        action(QStringLiteral("mnBar"))->setEnabled(any);
        action(QStringLiteral("mnDirectorioEspecifica"))->setEnabled(any);
        // popup returns at once, so the key below is cleared while the menu is still open. Menu
        // handlers must not rely on m_clickedFolderKey.
        mnDirectorio->popup(globalPos);
    }
    m_clickedFolderKey.clear();
}

void ucQvFileCabinet::mnDirectorioCriarI_Click(int index)
{
    // The range check guards against an index beyond the current entries, since the list shrinks
    // and grows with the catalogue.
    if (index >= 0 && index < m_catalogueItems.size())
        createSubfolder(m_catalogueItems.at(index)->text());
}

void ucQvFileCabinet::mnDirectorioEspecifica_Click()
{
    // Checked before asking, so the user does not type a name that could not be used.
    if (StorageRoot(m_fndKey).isEmpty()) {
        createSubfolder(QString()); // tells that there is no root
        return;
    }
    const QString name = qv::prompter().InputBox(QStringLiteral("Indique o nome da pasta:"), QStringLiteral("Criar Directório"), QString());
    if (name.isEmpty())
        return;
    createSubfolder(name);
}

void ucQvFileCabinet::createSubfolder(const QString& name)
{
    const QString root = StorageRoot(m_fndKey);
    if (root.isEmpty()) {
        qv::MsgBox(QStringLiteral("Não foi possivel criar a subpasta porque não foi possível determinar o directório de "
                                  "armazenamento."),
                   qv::Mb::Information, kTitle);
        return;
    }
    // One plain folder name inside the contact folder, or nothing at all (silently); never through a link.
    const QString contact = ContactFolder(root, m_contactoId);
    // The contact folder is tested first, then the subfolder, whose path is tested only when the
    // name is a plain one. Both tests come before anything is created on disk.
    if (!InsideRoot(root, contact) || (IsSafeName(name) && !InsideRoot(root, contact + QLatin1Char('/') + name))) {
        qv::MsgBox(LinkedFolderMessage(), qv::Mb::Information, kTitle);
        return;
    }
    // The contact folder must exist before a folder can be made inside it; if it cannot be made,
    // the && skips the subfolder.
    if (EnsureFolder(contact) && IsSafeNameIn(contact, name))
        EnsureFolder(contact + QLatin1Char('/') + name);
    // The order matters: the tree is refilled first so that the new node exists to be selected,
    // then the list is filled for that subfolder. The two true values clear the old nodes and
    // rows.
    Fill_Directorios(m_contactoId);
    SelectSubfolder(name);
    Fill_Files(m_contactoId, name, true, true);
}

} // namespace qv::archive
