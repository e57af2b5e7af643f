// The archive control's filing commands: import, attach by link, new version and scanning.
#include "ucqvfilecabinet.h"

#include "archivestate.h"
#include "archivestore.h"
#include "connection.h"
#include "filelistmodel.h"
#include "frmdigitalizar.h"
#include "modcomdlg.h"
#include "prompter.h"
#include "qvvariant.h"
#include "shell.h"

namespace qv::archive {

namespace {

// Brings documents into the archive by copying a file, by recording a link to it where it lies, by
// filing a stored file again as a new version, or by scanning. Copying runs through an
// ArchiveFiler, whose Prepare must answer Ready before File is called; attaching skips it and
// inserts rows directly. Commands for a single document end in showFiled, which refreshes the list
// and selects the new row, so that the details or the viewer can open on it. Folder commands
// confirm the file count first and then work through the files one by one.
const QString kTitle = QStringLiteral("Arquivo Documental");
const QString kNoRootImport =
    QStringLiteral("Não pode importar ficheiros porque não foi possível determinar o directório de armazenamento.");

/** The hourglass over the control until the command ends, on every way out. */
class Busy {
public:
    // Not for nesting: unsetCursor drops the cursor instead of restoring the previous one, so an
    // inner Busy would end the hourglass of the outer one.
    explicit Busy(QWidget* w) : m_w(w) { m_w->setCursor(Qt::WaitCursor); }
    ~Busy() { m_w->unsetCursor(); }

private:
    QWidget* m_w;
};

// Dialog buffers may hold characters after the terminating NUL. The text is cut at the first one,
// and a string without any comes back whole.
QString untilNul(const QString& s)
{
    const int nul = s.indexOf(QChar(0));
    return nul < 0 ? s : s.left(nul);
}

/** The chosen file of the open-file dialog as the dialog left it: its folder (with its separator) and
 *  its name. False when the dialog was cancelled. */
bool chosenFile(const QString& title, const QString& filterName, QString* folder, QString* name)
{
    QVariant initial;
    modComDlg::OpenFileName(initial, title, filterName, QStringLiteral("*.*"));
    // The choice is taken from the dialog record and not from a return value, so it has to be read
    // before another file dialog overwrites it.
    const modComDlg::FileDialogRecord& last = modComDlg::LastFileDialog();
    // fileNameOffset is the position of the name in this path: for "C:\docs\a.txt" it is 8, which
    // leaves "C:\docs\" as the folder, separator included. Callers rely on that separator when
    // they join folder and name.
    const QString full = untilNul(last.fullPath);
    if (full.trimmed().isEmpty())
        return false;
    *folder = full.left(last.fileNameOffset);
    *name = untilNul(last.fileName);
    return true;
}

} // namespace

QString ucQvFileCabinet::filingRoot()
{
    // A key that is set can still lead to no root, so the import commands call this even after
    // they have found m_fndKey filled.
    const QString root = StorageRoot(m_fndKey);
    if (root.isEmpty())
        qv::MsgBox(kNoRootImport, qv::Mb::Information, kTitle);
    return root;
}

FilingTarget ucQvFileCabinet::filingTarget(const QString& root) const
{
    // Filled by position, so the order has to match the fields of FilingTarget. The three ids
    // share one type, and so do the strings: a swap would compile unnoticed.
    return {m_contactoId, m_tipoId, m_relatedId, ControlUsername(), SelectedSubfolder(), root};
}

bool ucQvFileCabinet::showFiled(const QVariant& docId)
{
    refreshList();
    // The refresh comes first because selectKey searches the rows now in the list. The id may
    // arrive as a number or, from scanning, as text: 57 and "57" both become "#57".
    return !qv::IsEmptyOrNull(docId) && selectKey(QLatin1Char('#') + QString::number(docId.toLongLong()));
}

void ucQvFileCabinet::showFilingFailure(const ArchiveFiler& filer, FilingStatus status, const QString& procedure)
{
    // The engine shows no messages here; it leaves a status and a text, and this is where they
    // become words. A database failure is reported under the calling command, the others open a
    // message box. Ready and Filed are no failures and stay silent.
    switch (status) {
    case FilingStatus::NoRoot:
        qv::MsgBox(kNoRootImport, qv::Mb::Information, kTitle);
        break;
    case FilingStatus::BadName:
        qv::MsgBox(filer.error().isEmpty() ? InvalidNameMessage() : filer.error(), qv::Mb::Information, kTitle);
        break;
    case FilingStatus::NoSubfolderColumn:
        qv::MsgBox(NoSubfolderColumnMessage(), qv::Mb::Information, kTitle);
        break;
    case FilingStatus::FolderError:
        qv::MsgBox(FolderErrorMessage(filer.error()), qv::Mb::Information, QStringLiteral("Importar Ficheiro"));
        break;
    case FilingStatus::CopyError:
        qv::MsgBox(CopyErrorMessage(filer.error()), qv::Mb::Information, QStringLiteral("Importar Ficheiro"));
        break;
    case FilingStatus::InsertError:
        ReportControlError(procedure, filer.db().number, filer.db().description);
        break;
    case FilingStatus::Ready:
    case FilingStatus::Filed:
        break;
    }
}

bool ucQvFileCabinet::checkSubfolderForFiling(const QString& procedure)
{
    // The main folder needs no subfolder column, so the database is not asked. The attach commands
    // call this themselves, while the importing ones learn the same from the filer's
    // NoSubfolderColumn status.
    if (SelectedSubfolder().isEmpty())
        return true;
    DbFailure error;
    const bool hasColumn = HasSubfolderColumn(connection(), &error);
    // Tested before the answer is used: otherwise a failed query would be told to the user as a
    // missing column.
    if (error) {
        ReportControlError(procedure, error.number, error.description);
        return false;
    }
    if (!hasColumn)
        qv::MsgBox(NoSubfolderColumnMessage(), qv::Mb::Information, kTitle);
    return hasColumn;
}

void ucQvFileCabinet::mnImportarFicheiro_Click()
{
    importFile(false);
}

void ucQvFileCabinet::mnImportarMover_Click()
{
    importFile(true);
}

void ucQvFileCabinet::importFile(bool move)
{
    const QString procedure = move ? QStringLiteral("mnImportarMover_Click") : QStringLiteral("mnImportarFicheiro_Click");
    // Checked before the dialog opens, so the user does not choose a file in vain.
    if (m_fndKey.isEmpty()) {
        qv::MsgBox(kNoRootImport, qv::Mb::Information, kTitle);
        return;
    }
    QString folder, name;
    if (!chosenFile(QStringLiteral("Anexar Documento"), QStringLiteral("Todos os ficheiros"), &folder, &name))
        return;
    Busy busy(this);
    const QString root = filingRoot();
    if (root.isEmpty())
        return;
    const QString source = folder + name;
    ArchiveFiler filer(connection(), filingTarget(root));
    FilingStatus status = filer.Prepare();
    if (status != FilingStatus::Ready) {
        showFilingFailure(filer, status, procedure);
        return;
    }
    // A file that belongs to the archive (under the root, or named by a row) is copied but never moved away.
    bool keepSource = false;
    // Settled before filing, while the rows still show the state from before this import. A lookup
    // that fails counts as a match: in doubt the source is kept, because deleting a file that
    // another document names would break that document.
    if (move) {
        const std::optional<QVector<qint64>> rows = RowsNamingFile(connection(), source);
        keepSource = qv::IsPathUnder(source, root) || !rows || !rows->isEmpty();
    }
    status = filer.File(source, name);
    if (status != FilingStatus::Filed) {
        showFilingFailure(filer, status, procedure);
        return;
    }
    // The details command works on the selected item, so it runs only when the new row was found
    // and selected.
    if (showFiled(filer.docId()))
        mnDetalhes_Click();
    if (!move)
        return;
    if (keepSource) {
        qv::MsgBox(QStringLiteral("O ficheiro escolhido pertence ao arquivo documental: foi arquivada uma cópia e o "
                                  "ficheiro original foi mantido."),
                   qv::Mb::Information, QStringLiteral("Importar e Mover"));
        return;
    }
    QString error;
    // Reached only once the copy is filed; the earlier failures return and leave the source in
    // place. If the deletion fails, the filed copy stays and the error is reported.
    if (!DeleteFile(source, &error))
        ReportControlError(procedure, 75, error);
}

void ucQvFileCabinet::mnImportarDirectorio_Click()
{
    const QString procedure = QStringLiteral("mnImportarDirectorio_Click");
    if (m_fndKey.isEmpty()) {
        qv::MsgBox(kNoRootImport, qv::Mb::Information, kTitle);
        return;
    }
    QString folder, name;
    // The dialog picks a file, but just its folder is used: whichever file is chosen stands for
    // the whole directory.
    if (!chosenFile(QStringLiteral("Importar ficheiros de um directório"),
                    QStringLiteral("Todos os ficheiros (apenas a raíz do directório)"), &folder, &name))
        return;
    Busy busy(this);
    const QString root = filingRoot();
    if (root.isEmpty())
        return;
    ArchiveFiler filer(connection(), filingTarget(root));
    // One Prepare serves the whole run, and it comes before the confirmation, so the user is not
    // asked about files that could not be filed.
    FilingStatus status = filer.Prepare();
    if (status != FilingStatus::Ready) {
        showFilingFailure(filer, status, procedure);
        return;
    }
    const std::optional<QStringList> files = confirmFolderFiles(folder, QStringLiteral("importar"), procedure);
    if (!files)
        return;
    // With three files of which the second cannot be copied, the user is told about the second,
    // the third is still filed, and the list is refreshed once at the end.
    for (const QString& f : *files) {
        status = filer.File(folder + f, f);
        // A file not copied is told and the run goes on: one whose copy failed, or whose name is no plain name.
        if (status == FilingStatus::CopyError || status == FilingStatus::BadName) {
            // BadName can come without a text of its own; the general message then fills the gap.
            const QString why = status == FilingStatus::BadName && filer.error().isEmpty() ? InvalidNameMessage() : filer.error();
            qv::MsgBox(QStringLiteral("Ocorreu um erro na importação do ficheiro '") + f + QStringLiteral("'.") + Br() + Br() + why,
                       qv::Mb::Information, QStringLiteral("Importar Ficheiro"));
            continue;
        }
        // A folder or insert failure is not tied to one file's name or copy, so it ends the run
        // instead of repeating for the files that follow.
        if (status == FilingStatus::FolderError) {
            ReportControlError(procedure, 76, filer.error());
            return;
        }
        if (status == FilingStatus::InsertError) {
            ReportControlError(procedure, filer.db().number, filer.db().description);
            return;
        }
    }
    refreshList();
}

std::optional<QStringList> ucQvFileCabinet::confirmFolderFiles(const QString& folder, const QString& verb,
                                                               const QString& procedure)
{
    QString error;
    const std::optional<QStringList> files = ListFiles(folder, &error);
    // No value means that listing failed, which differs from an empty list: an empty folder is
    // still asked about, with a count of 0, and Yes then gives the callers nothing to loop over.
    if (!files) {
        ReportControlError(procedure, 76, error);
        return std::nullopt;
    }
    const QString question = QStringLiteral("Tem a certeza que deseja %1 %2 ficheiro(s) do directorio escolhido?").arg(verb).arg(files->size());
    if (qv::MsgBox(question, qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Anexar Directório")) != qv::Mb::Yes)
        return std::nullopt;
    return files;
}

bool ucQvFileCabinet::askAttach()
{
    const QString text = QStringLiteral("Atenção: escolheu a opção anexar documentos.") + Br() + Br()
        + QStringLiteral("Esta opção não copia o ficheiro original para a pasta de arquivo, apenas regista a ligação ao "
                         "ficheiro na localização actual.")
        + Br() + Br() + QStringLiteral("Tem a certeza que deseja continuar?");
    return qv::MsgBox(text, qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Anexar Documentos")) == qv::Mb::Yes;
}

void ucQvFileCabinet::mnAnexarFicheiro_Click()
{
    const QString procedure = QStringLiteral("mnAnexarFicheiro_Click");
    if (!askAttach())
        return;
    QString folder, name;
    if (!chosenFile(QStringLiteral("Anexar um Ficheiro"), QStringLiteral("Todos os ficheiros"), &folder, &name))
        return;
    Busy busy(this);
    if (!checkSubfolderForFiling(procedure))
        return;
    qv::db::Connection& c = connection();
    DbFailure error;
    // Both a link found and a failed lookup stop here, so a row is inserted only after a lookup
    // that ran and found none.
    if (IsAttached(c, m_contactoId, folder, name, &error) || error) {
        ReportControlError(procedure, error.number, error.description);
        return; // already attached to this contact: nothing more, nothing said
    }
    // Filled by position, name before folder. The folder is the one the file was chosen from,
    // since attaching copies nothing.
    const NewDocument d{m_contactoId, m_tipoId, m_relatedId, name, folder, ControlUsername(), SelectedSubfolder()};
    QVariant docId;
    if (!InsertDocument(c, d, &docId, &error)) {
        ReportControlError(procedure, error.number, error.description);
        return;
    }
    if (showFiled(docId))
        mnDetalhes_Click();
}

void ucQvFileCabinet::mnAnexarDirectorio_Click()
{
    const QString procedure = QStringLiteral("mnAnexarDirectorio_Click");
    if (!askAttach())
        return;
    QString folder, name;
    if (!chosenFile(QStringLiteral("Anexar os ficheiros de um directório"),
                    QStringLiteral("Todos os ficheiros (apenas a raíz do directório)"), &folder, &name))
        return;
    Busy busy(this);
    const std::optional<QStringList> files = confirmFolderFiles(folder, QStringLiteral("anexar"), procedure);
    if (!files)
        return;
    if (!checkSubfolderForFiling(procedure))
        return;
    qv::db::Connection& c = connection();
    for (const QString& f : *files) {
        // Declared inside the loop, so each file starts without an error left over from the one
        // before.
        DbFailure error;
        const bool attached = IsAttached(c, m_contactoId, folder, f, &error);
        // Files already attached are passed over: of five files with two attached, three rows are
        // added, and running the command again adds none.
        if (!error && !attached) {
            const NewDocument d{m_contactoId, m_tipoId, m_relatedId, f, folder, ControlUsername(), SelectedSubfolder()};
            // No id is asked for, because a folder run selects no single row afterwards.
            InsertDocument(c, d, nullptr, &error);
        }
        if (error) {
            ReportControlError(procedure, error.number, error.description);
            return;
        }
    }
    refreshList();
}

void ucQvFileCabinet::mnDuplicar_Click()
{
    const QString procedure = QStringLiteral("mnDuplicar_Click");
    // The steps of commandItem are spelled out here because the check for a storage key stands
    // between the empty list and the missing selection.
    if (m_model->rowCount() == 0)
        return;
    if (m_fndKey.isEmpty()) {
        qv::MsgBox(QStringLiteral("Não pode criar novas versões de ficheiros porque não foi possível determinar o "
                                  "directório de armazenamento."),
                   qv::Mb::Information, kTitle);
        return;
    }
    Busy busy(this);
    QString name, folder;
    if (!selectedItem(nullptr, &name, &folder)) {
        ReportControlError(procedure, 91, QStringLiteral("Variável de objecto ou variável de bloco With não definida."));
        return;
    }
    if (name.isEmpty() && folder.isEmpty())
        return;
    const QString root = filingRoot();
    if (root.isEmpty())
        return;
    // The stored name becomes the new file's name: it must be one plain name.
    if (!IsSafeName(name)) {
        qv::MsgBox(InvalidNameMessage(), qv::Mb::Information, kTitle);
        return;
    }
    ArchiveFiler filer(connection(), filingTarget(root));
    // File runs only after Ready, and status keeps the result of whichever step came last, so the
    // one test below covers a failure of either.
    FilingStatus status = filer.Prepare();
    if (status == FilingStatus::Ready)
        status = filer.File(folder + name, name);
    if (status != FilingStatus::Filed) {
        showFilingFailure(filer, status, procedure);
        return;
    }
    // Opens the new version itself, not its details, and does so through the selection that
    // showFiled has just made.
    if (showFiled(filer.docId()))
        mnVisualizar_Click();
}

void ucQvFileCabinet::mnDigitalizar_Click()
{
    scan(false);
}

void ucQvFileCabinet::mnDigitalizarScanner_Click()
{
    scan(true);
}

void ucQvFileCabinet::scan(bool scannerInterface)
{
    QString lastKey;
    {
        // The form gets its whole context before exec, because it files the scanned pages itself.
        // Lastkey is copied out before the block ends and the form is destroyed.
        FrmDigitalizar form(connection(), this);
        form.ScannerInterface = scannerInterface;
        form.Contacto_ID = m_contactoId;
        form.Related_ID = m_relatedId;
        form.FND_KEY = m_fndKey;
        form.Tipo_ID = m_tipoId;
        form.Username = ControlUsername();
        form.Subfolder = SelectedSubfolder();
        form.exec();
        lastKey = form.Lastkey;
    }
    // An empty key means that the form filed nothing, so the list and its selection are left as
    // they were.
    if (lastKey.isEmpty())
        return;
    if (showFiled(lastKey))
        mnDetalhes_Click();
}

} // namespace qv::archive
