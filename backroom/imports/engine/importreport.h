#pragma once
/** @file The import report (no widgets): one run of the import log written from the template
 *  "Importacao_dados.doc" into "Reports/Importacao_dados.doc" of the desktop, the detail row repeated per
 *  log line and streamed (prolog, rows before the detail row, each copy, the rest), and the run list the
 *  viewer shows. */
#include "outcome.h"
#include "connection.h"
#include <QAbstractTableModel>
#include <QString>
#include <QVariant>

namespace qv::imports {

inline const QString ReportFileName = QStringLiteral("Importacao_dados.doc");

/** Done with the report written to path ("" when the run has no header: nothing written); Refused when the
 *  template is missing or the report is held open (its text and title to show); Failed with the error. */
struct ReportResult : qv::Outcome {
    QString path;
};

/** Writes the report of a run from templateFile into outputFile (its folder must exist). Drives the
 *  progress window over the lines. */
ReportResult WriteImportReport(qv::db::Connection& c, qint64 importId, const QString& templateFile, const QString& outputFile);

/** The messages of the report (information icon, title "Relatório de Dados" for the two file ones). */
namespace ReportText {
inline const QString Title = QStringLiteral("Relatório de Dados");
inline const QString NoTemplatesSetting = QStringLiteral("Erro nas definições do Registry, não está definida a string de Templates.");
inline const QString TemplateMissing = QStringLiteral("Não é possivel abrir o relatório pretendido porque não foi possível encontrar o ficheiro de template especificado.");
inline const QString Held = QStringLiteral("Não é possivel abrir o relatório pretendido porque este já se encontra aberto.");
} // namespace ReportText

/** AbrirRelatorio without its window: templates folder from the settings (an empty one shows its
 *  message, then the template one), the desktop's "Reports" folder, the report written and opened with
 *  the prompter's "open". Messages through the prompter; other failures are returned in *error. */
bool OpenImportReport(qv::db::Connection& c, qint64 importId, QString* error);

/** The run list: every log header with its kind label, newest first. Columns: "Tipo de Importação",
 *  "Nº Relatório", "Data Início", "Data Fim", "Utilizador"; dates "dd-mm-yyyy hh:nn:ss", Null as " ".
 *  Qt::UserRole on any column gives the key "#" + import_id. */
class ImportRunsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    /** Reads the runs; false with *error on failure. */
    bool Load(qv::db::Connection& c, QString* error);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    /** Widths in twips of the five columns. */
    static QList<int> ColumnTwips() { return {1800, 800, 1700, 1700, 1300}; }

private:
    QList<QStringList> m_rows;
    QList<qint64> m_ids;
};

} // namespace qv::imports
