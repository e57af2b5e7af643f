#pragma once
/** @file The banded list report `Listagem`: report header (title), page header (column captions on a grey
 *  band), one detail line per record, page footer (printed-on line, "Processado por Computador", page X / Y)
 *  and report footer (record count and up to three sums). Measures in twips; printable width 10545. */
#include "recordset.h"
#include "reportquery.h"
#include <QString>
#include <QVector>
#include <array>

class QPrinter;
class QPainter;

namespace qv::finder {

struct ListReport {
    /** Page-header labels in the design. */
    static constexpr int MaxColumns = ReportMaxColumns;
    /** Designed printable width. */
    static constexpr int PrintableWidth = 10545;

    QString title = QStringLiteral("Listagem");      ///< `Titulo`
    QVector<ReportColumn> columns;
    std::array<QString, 3> sumCaptions;               ///< `Label_Sum1_Caption`..
    std::array<QString, 3> sumValues;                 ///< `Label_Sum1`..
    QString printedOn;                                ///< `Label_Impressao`
    qv::db::RecordsetPtr rows;                        ///< the report's data (Command2)
};

/** Section heights in twips. */
struct ReportBands {
    static constexpr int ReportHeader = 390;
    static constexpr int PageHeader = 360;
    static constexpr int Detail = 322;
    static constexpr int PageFooter = 390;
    static constexpr int ReportFooter = 1095;
};

/** Where each record goes: the page (0-based) of every detail line, and the page of the report footer. */
struct ReportPagination {
    QVector<int> detailPage;
    int footerPage = 0;
    int pageCount = 1;
};
/** Paginates recordCount detail lines on pages of pageHeight twips. */
ReportPagination Paginate(int recordCount, int pageHeight);

/** Renders the whole report on the printer (a real printer or a PDF file). Returns the page count. */
int RenderListReport(QPrinter& printer, const ListReport& report);

} // namespace qv::finder
