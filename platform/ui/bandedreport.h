#pragma once
/** @file Banded reports without widgets: five sections (report header, page header, detail, page footer,
 *  report footer) with heights, controls at fixed places inside them, and the data the detail repeats.
 *  Every measure is in twips (1440 to the inch); `Place` lays the report out on pages and `Render` paints it
 *  on a paged device (a QPrinter or a QPdfWriter). The search library's list and the member card use it;
 *  platform/ui's reportpreview.h shows one in the modal preview. */
#include <QColor>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

class QPagedPaintDevice;

namespace qv::report {

struct Control {
    enum class Kind { Label, TextBox, Box };
    enum class Align { Left, Right, Centre };
    Kind kind = Kind::Label;
    QString name;       ///< the control's name ("Text2")
    QRect place;        ///< left, top, width, height in twips inside its section
    QString caption;    ///< Label: its text; "%p" is the page number, "%P" the page count
    QString field;      ///< TextBox: the data field it shows
    QString format;     ///< TextBox: a format pattern (qv::Format); empty or Null values show nothing
    Align align = Align::Left;
    QString font = QStringLiteral("Arial");
    int fontSize = 165; ///< in twips (165 = 8.25 pt)
    bool bold = false;
    bool italic = false;
    QColor colour = Qt::black;
    QColor border;      ///< Box: its line (none when invalid)
    QColor fill;        ///< Box: its inside (none when invalid)
    bool cut = false;   ///< the text is cut at the width, else it may run past the box
    bool wrap = false;  ///< the text wraps inside the box, from its top
    bool visible = true;
};

struct Section {
    QString name;
    int height = 0; ///< twips
    bool visible = true;
    QVector<Control> controls;
    /** The control named name; nullptr when none. */
    Control* control(const QString& name);
};

/** The rows the detail section repeats; fields are found in any case. */
struct Data {
    QStringList fields;
    QVector<QVector<QVariant>> rows;
    QVariant value(int row, const QString& field) const;
};

struct Report {
    QString name;  ///< the report's name ("Print_Cartao"): the preview's object name
    QString title; ///< the preview's title
    /** Page margins in twips; none: the device's own. */
    std::optional<QMargins> margins;
    /** When above 0, the sections are this wide and centred across the page. */
    int width = 0;
    Section reportHeader, pageHeader, detail, pageFooter, reportFooter;
    Data data;
    /** A control of any section by name; nullptr when none. */
    Control* control(const QString& name);
};

/** The page (from 0) of every detail and of the report footer. A detail that does not fit above the page
 *  footer starts a new page, unless it is the first on its page; so does the report footer. */
struct Pagination {
    QVector<int> detailPage;
    int footerPage = 0;
    int pageCount = 1;
};
Pagination Paginate(const Report& report, int pageHeight);

/** One control where it prints: its page, its box in twips from the top left of the printable area, and
 *  its text (page numbers and the detail's values put in). */
struct Placed {
    int page = 0;
    const Control* control = nullptr;
    QRect box;
    QString text;
};
/** Lays out the visible controls of the visible sections on pages pageWidth by pageHeight twips. */
QVector<Placed> Place(const Report& report, int pageWidth, int pageHeight);

/** A text box's text: nothing for an empty or Null value, else the value through its format. */
QString ValueText(const QVariant& value, const QString& format);

/** Paints the report on device, setting its margins when the report has them. Returns the page count,
 *  0 when the device cannot be painted on. */
int Render(QPagedPaintDevice& device, const Report& report);

} // namespace qv::report
