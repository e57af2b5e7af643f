#include "archivefiling.h"

#include "archivestore.h"
#include "parentlocks.h"
#include "qvvariant.h"
#include "safefile.h"
#include "textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace qv::archive {

namespace {

const QString kBreak = QStringLiteral("\n\r");
// Serialises the demonstration filing of one database between callers on PostgreSQL (SQLite: BEGIN IMMEDIATE does).
constexpr qint64 kDemoFilingLock = 0x517641726344656dLL;

} // namespace

QString FolderErrorMessage(const QString& description)
{
    return QStringLiteral("Ocorreu um erro na abertura da pasta de armazenamento.") + kBreak + kBreak + description;
}

QString CopyErrorMessage(const QString& description)
{
    return QStringLiteral("Ocorreu um erro na importação do ficheiro.") + kBreak + kBreak + description;
}

QString NoSubfolderColumnMessage()
{
    return QStringLiteral("Esta base de dados não regista subpastas no arquivo documental: escolha a pasta "
                          "\"Arquivo Principal\" para arquivar o ficheiro.");
}

FilingStatus ArchiveFiler::Prepare()
{
    m_ready = false;
    if (m_t.root.isEmpty())
        return FilingStatus::NoRoot;
    const QString contact = ContactFolder(m_t.root, m_t.contactId);
    if (!m_t.subfolder.isEmpty()) {
        // One plain name that stays inside the contact folder (a link to elsewhere does not).
        if (!IsSafeNameIn(contact, m_t.subfolder))
            return FilingStatus::BadName;
        // Asked before anything is written: an older database has no column for the subfolder.
        DbFailure probe;
        const bool hasColumn = HasSubfolderColumn(m_c, &probe);
        if (probe) {
            m_db = probe;
            return FilingStatus::InsertError;
        }
        if (!hasColumn)
            return FilingStatus::NoSubfolderColumn;
    }
    // A contact folder or subfolder that is a link would carry the copies out of the archive.
    const QString target = TargetFolder(m_t.root, m_t.contactId, m_t.subfolder);
    if (QFileInfo(m_t.root).isDir() && !InsideRoot(m_t.root, target)) { // a missing root fails below
        m_error = LinkedFolderMessage();
        return FilingStatus::BadName;
    }
    if (!PrepareTargetFolder(m_t.root, m_t.contactId, m_t.subfolder, &m_folder, &m_error))
        return FilingStatus::FolderError;
    if (!InsideRoot(m_t.root, m_folder)) {
        m_error = LinkedFolderMessage();
        return FilingStatus::BadName;
    }
    m_ready = true;
    return FilingStatus::Ready;
}

FilingStatus ArchiveFiler::File(const QString& source, const QString& wantedName)
{
    m_stored.clear();
    m_error.clear();
    m_docId = QVariant();
    if (!m_ready || !IsSafeName(wantedName))
        return FilingStatus::BadName;
    if (!InsideRoot(m_t.root, m_folder)) {
        m_error = LinkedFolderMessage();
        return FilingStatus::BadName;
    }
    const std::optional<QStringList> taken = TakenNames(m_folder, &m_error);
    if (!taken)
        return FilingStatus::FolderError;
    bool linkRefused = false;
    const std::optional<QString> stored = CopyToFreeName(source, m_folder, wantedName, *taken, &m_error, &linkRefused);
    if (!stored)
        return linkRefused ? FilingStatus::BadName : FilingStatus::CopyError;
    NewDocument d;
    d.contactId = m_t.contactId;
    d.tipoId = m_t.tipoId;
    d.relatedId = m_t.relatedId;
    d.filename = *stored;
    d.path = m_folder + QLatin1Char('/');
    d.user = m_t.user;
    d.subfolder = m_t.subfolder;
    if (!InsertDocument(m_c, d, &m_docId, &m_db)) {
        QFile::remove(m_folder + QLatin1Char('/') + *stored); // no file is left without its row
        return FilingStatus::InsertError;
    }
    m_stored = *stored;
    return FilingStatus::Filed;
}

int FileDemoDocuments(qv::db::Connection& c, const QString& root, qint64 contactId, const QString& user)
{
    if (root.isEmpty())
        return 0;
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 0;
    // One caller at a time: the count and the four rows in one transaction of its own, under a lock that a
    // second caller waits on before it counts. A run that fails part way keeps none of its rows nor their copies.
    qv::db::Transaction tx(c, qv::db::TransactionMode::StatementUndo, qv::db::BeginLater{});
    if (c.InTransaction() || !qv::db::BeginJob(tx, c, kDemoFilingLock))
        return 0;
    bool ok = false;
    const QVariant n = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbArquivo_Documental WHERE contacto_id = ?"),
                                {contactId}, &ok);
    if (!ok || n.toLongLong() > 0)
        return 0;
    struct Demo {
        const char* subfolder;
        const char* name;
        const char* text;
        int classId;
    };
    const Demo demos[] = {
        {"Contratos", "Contrato de associado.rtf", "Contrato de associado: condições gerais e quota anual.", 1},
        {"Contratos", "Adenda ao contrato.txt", "Adenda ao contrato de associado: alteração da modalidade.", 1},
        {"Correspondência", "Carta de boas-vindas.rtf", "Bem-vindo à associação. Junto enviamos o cartão de associado.", 2},
        {"Correspondência", "Pedido de informação.txt", "Pedido de informação sobre os benefícios do fundo mútuo.", 2},
    };
    QStringList copies;
    const auto failed = [&] {
        tx.rollback();
        for (const QString& copy : std::as_const(copies))
            QFile::remove(copy); // no file is left without its row
        return 0;
    };
    for (const Demo& d : demos) {
        const QString name = QString::fromUtf8(d.name);
        const QString text = QString::fromUtf8(d.text);
        const QString source = scratch.path() + QLatin1Char('/') + name;
        const QByteArray bytes = name.endsWith(QLatin1String(".rtf"))
                                     ? "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs22 " + qv::ToCp1252(text) + "\\par}\r\n"
                                     : qv::ToCp1252(text + QStringLiteral("\r\n"));
        if (!qv::WriteFileSafely(source, bytes))
            return failed();
        ArchiveFiler filer(c, {contactId, 0, 0, user, QString::fromUtf8(d.subfolder), root});
        if (filer.Prepare() != FilingStatus::Ready || filer.File(source, name) != FilingStatus::Filed)
            return failed();
        copies << filer.storedPath();
        if (!qv::IsEmptyOrNull(filer.docId()) && !SaveDetails(c, filer.docId().toLongLong(), text, d.classId, QVariant()))
            return failed();
    }
    if (!tx.commit())
        return failed();
    return int(copies.size());
}

} // namespace qv::archive
