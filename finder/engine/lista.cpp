/*
 * Fills a table model from a record set and keeps the headers, icon conditions and error state
 * that shape it. A fill runs in a fixed order: beginFill() checks and empties, addRows() gathers,
 * EndFill() closes; Fill() does all three, while BeginFill(), AddRows() and EndFill() let rows
 * arrive in parts, with m_filling carrying the progress. Filled rows store only a position in the
 * record set and their cells are read when asked for; a row refreshed singly holds its own values.
 * Gathered rows stay unknown to the view until showRows() announces them.
 */
#include "lista.h"
#include "finderdata.h"
#include "moderrors.h"
#include "prompter.h"
#include "qvvariant.h"
#include "userselect.h"
#include "vbruntime.h"
#include <QCoreApplication>
#include <QElapsedTimer>

namespace qv::finder {

namespace {

/** The text of a cell: Null shows one blank; without a format, text as it is and whole numbers plainly. */
QString CellText(const QVariant& v, const QString& format)
{
    if (qv::IsNull(v))
        return QStringLiteral(" ");
    if (format.isEmpty()) {
        switch (v.typeId()) {
        case QMetaType::QString:
            return v.toString();
        case QMetaType::Int:
        case QMetaType::LongLong:
            return QString::number(v.toLongLong());
        default:
            return qv::Format(v, QString());
        }
    }
    return qv::Format(v, format);
}

} // namespace

// ---------------------------------------------------------------------------------------------- ListaModel

ListaModel::ListaModel(QObject* parent) : QAbstractTableModel(parent) {}

// Counts announced rows, not gathered ones: Qt expects the row count to change only between
// beginInsertRows() and endInsertRows(), and addRow() runs outside them.
int ListaModel::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : m_shown; }
int ListaModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(m_columns.size()); }

QVariant ListaModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::DecorationRole: {
        const int icon = m_rowIcons[size_t(index.row())];
        // Icon numbers count from one and 0 means no icon, so icon 3 reads the image at index 2.
        // Numbers past the end of the list draw nothing.
        if (index.column() == 0 && icon > 0 && m_icons && icon <= m_icons->size())
            return m_icons->at(icon - 1);
        return {};
    }
    case Qt::TextAlignmentRole: {
        const int a = index.column() < m_columns.size() ? m_columns[index.column()].align : 0;
        const Qt::Alignment h = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    case KeyRole:
        return m_keys.text(index.row());
    case Qt::UserRole: {
        const QString key = m_keys.text(index.row());
        // Drops the closing "#": the item key "17#" gives "17".
        return key.left(key.size() - 1);
    }
    default:
        return {};
    }
}

QVariant ListaModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].caption;
    if (role == Qt::TextAlignmentRole) {
        const int a = m_columns[section].align;
        return QVariant::fromValue((a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft)
                                   | Qt::AlignVCenter);
    }
    return {};
}

bool ListaModel::addColumn(const Column& c)
{
    for (const auto& existing : m_columns)
        if (existing.key == c.key)
            return false;
    const int n = int(m_columns.size());
    beginInsertColumns(QModelIndex(), n, n);
    m_columns.append(c);
    endInsertColumns();
    return true;
}

void ListaModel::clearColumns()
{
    if (m_columns.isEmpty())
        return;
    beginRemoveColumns(QModelIndex(), 0, int(m_columns.size()) - 1);
    m_columns.clear();
    endRemoveColumns();
}

// m_rowSource, m_rowIcons and m_keys share the row index, so they are emptied together within one
// model reset.
void ListaModel::clearRows()
{
    beginResetModel();
    m_shown = 0;
    m_source.reset();
    m_rowSource.clear();
    m_own.clear();
    m_rowIcons.clear();
    m_keys.clear();
    endResetModel();
}

void ListaModel::beginRows(QStringList formats)
{
    clearRows();
    m_fields.clear();
    m_formats = std::move(formats);
}

// The cursor must belong to the model alone, because value() moves it for each cell read. fields
// gives the record set's field index for each column.
void ListaModel::setSource(qv::db::RecordsetPtr cursor, QVector<int> fields)
{
    m_source = std::move(cursor);
    m_fields = std::move(fields);
}

// The key goes in first because it alone can refuse the row; only then do the parallel vectors
// grow. position counts records from zero.
bool ListaModel::addRow(const QVariant& key, int icon, int position)
{
    if (!m_keys.add(key))
        return false;
    m_rowSource.push_back(position);
    m_rowIcons.push_back(icon);
    return true;
}

void ListaModel::showRows()
{
    const int rows = int(m_keys.size());
    // Qt needs a non-empty range here, so nothing is announced when no row was gathered since the
    // last call.
    if (rows <= m_shown)
        return;
    beginInsertRows(QModelIndex(), m_shown, rows - 1);
    m_shown = rows;
    endInsertRows();
}

QVariant ListaModel::value(int row, int column) const
{
    if (row < 0 || row >= m_shown || column < 0)
        return {};
    // Zero or more is a record position counted from zero. A negative number points into m_own: -1
    // is entry 0, -3 is entry 2.
    const int source = m_rowSource[size_t(row)];
    if (source < 0) {
        const QVector<QVariant>& own = m_own[size_t(-source - 1)];
        return column < own.size() ? own[column] : QVariant();
    }
    if (!m_source || column >= m_fields.size())
        return {};
    // Record positions count from one, stored ones from zero.
    m_source->SetAbsolutePosition(source + 1);
    return m_source->Value(m_fields[column]);
}

QString ListaModel::cellText(int row, int column) const
{
    const QVariant v = value(row, column);
    // An invalid value means there is nothing to read for this cell, and it shows as empty text
    // rather than the single blank given to Null.
    if (!v.isValid())
        return QString();
    return CellText(v, m_formats.value(column));
}

QString ListaModel::key(int row) const
{
    return row < m_shown ? m_keys.text(row) : QString();
}

int ListaModel::icon(int row) const
{
    return row >= 0 && row < m_shown ? m_rowIcons[size_t(row)] : 0;
}

int ListaModel::findKey(const QString& key) const
{
    return m_keys.find(key);
}

// Replaces a row's values without touching the record set. The first update detaches the row from
// its record: with two entries already in m_own, the new one is the third and the row's source
// becomes -3. Later updates overwrite that same entry.
void ListaModel::updateRow(int row, const QVector<QVariant>& values, int icon, bool setIcon)
{
    if (row < 0 || row >= m_shown)
        return;
    int& source = m_rowSource[size_t(row)];
    if (source < 0) {
        m_own[size_t(-source - 1)] = values;
    } else {
        m_own.push_back(values);
        source = -int(m_own.size());
    }
    if (setIcon)
        m_rowIcons[size_t(row)] = icon;
    emit dataChanged(index(row, 0), index(row, qMax(0, int(m_columns.size()) - 1)));
}

// Any entry the row has in m_own stays there, because other rows refer to theirs by index and
// erasing one would shift them. clearRows() releases them all.
void ListaModel::removeRowAt(int row)
{
    if (row < 0 || row >= m_shown)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rowSource.erase(m_rowSource.begin() + row);
    m_rowIcons.erase(m_rowIcons.begin() + row);
    m_keys.removeAt(row);
    --m_shown;
    endRemoveRows();
}

// ---------------------------------------------------------------------------------------------- Lista

namespace {
constexpr int ErrKeyField = 1;
constexpr int ErrSubscript = 9;
constexpr int ErrObjectNotSet = 91;
constexpr int ErrNoRecord = 3021;
constexpr int ErrItemNotFound = 3265;
constexpr int ErrKeyNotUnique = 35602;
constexpr int ErrProviderCommand = -2147217900; // the provider refused or failed a command
const char* const kNotFound = "Item cannot be found in the collection corresponding to the requested name or ordinal.";

/** The list class reports as "Lista": application title, label and module. */
void reportList(const QString& procedure, int number, const QString& description)
{
    const QString lista = QStringLiteral("Lista");
    modErrors::ReportNumbered(lista, lista, lista, procedure, {number, description});
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        // The type id of Currency is known only at run time, so it cannot be a case label above.
        return v.typeId() == QMetaType::fromType<qv::Currency>().id();
    }
}

/** OLE equality: numbers by value, text exactly, text never equals a number, Null matches nothing. */
bool oleEqual(const QVariant& a, const QVariant& b)
{
    if (qv::IsEmptyOrNull(a) || qv::IsEmptyOrNull(b))
        return false;
    auto whole = [](const QVariant& v) { return v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong; };
    // Whole numbers are compared as integers before any conversion, since a double cannot tell
    // 9007199254740992 from 9007199254740993.
    if (whole(a) && whole(b))
        return a.toLongLong() == b.toLongLong();
    const bool na = isNumber(a), nb = isNumber(b);
    if (na && nb) {
        // Raw currency values compare exactly; doubles are used only when one side does not
        // convert to Currency.
        const auto ca = qv::Currency::fromVariant(a), cb = qv::Currency::fromVariant(b);
        if (ca && cb)
            return ca->raw() == cb->raw();
        return a.toDouble() == b.toDouble();
    }
    if (na != nb)
        return false;
    // One date is enough for both sides to be compared as dates, the other being converted.
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    return a.toString() == b.toString();
}
} // namespace

Lista::Lista(QObject* parent) : QObject(parent), m_model(new ListaModel(this)) {}

Lista::~Lista() = default;

void Lista::SetIList(const QList<QIcon>* images)
{
    m_images = images;
    m_model->setIcons(images);
}

// Makes an empty record set on first demand, so callers can use the result without testing for
// null.
qv::db::RecordsetPtr Lista::Recordset()
{
    if (!m_rs)
        m_rs = std::make_shared<qv::db::Recordset>();
    return m_rs;
}

void Lista::SetRecordset(qv::db::RecordsetPtr rs)
{
    m_rs = std::move(rs);
}

// Stores and reports an error outside a fill. Unlike failFill() it leaves the rows alone and does
// not emit Erro.
void Lista::fail(const char* procedure, int number, const QString& description)
{
    m_errorNumber = number;
    m_errorDescription = QStringLiteral("Error Number = %1 | Description = %2").arg(number).arg(description);
    reportList(QLatin1String(procedure), number, description);
}

QString Lista::GetField_Headers(int index)
{
    if (index < 0 || index >= MaxHeaders) {
        fail("GetField_Headers", ErrSubscript, QStringLiteral("Subscript out of range"));
        return QString();
    }
    return m_headers[size_t(index)].field;
}

void Lista::emptyView(bool)
{
    m_model->clearRows();
}

void Lista::Clear()
{
    m_rs.reset();
    if (m_view)
        emptyView(true);
}

QString Lista::TransEmpty(const QVariant& valor)
{
    if (qv::IsNull(valor))
        return QStringLiteral(" ");
    return valor.toString();
}

// Headers count up to the first one without a field: with fields set at 0, 1 and 3 the result is 2
// and the last is not used. The result is also kept in m_headerCount, which column building and
// row reading rely on.
int Lista::countHeaders()
{
    int n = 0;
    while (n < MaxHeaders && !m_headers[size_t(n)].field.isEmpty())
        ++n;
    m_headerCount = n;
    return n;
}

bool Lista::addColumns()
{
    m_model->clearColumns();
    for (int i = 0; i < m_headerCount; ++i) {
        Header& h = m_headers[size_t(i)];
        // The defaults are written back into the header, so ColumnWidthTwips() and later builds
        // see the width actually applied.
        if (h.caption.isEmpty())
            h.caption = h.field;
        if (h.width == 0)
            h.width = 1000;
        if (!m_model->addColumn({h.field, h.caption, h.width, h.align}))
            return false;
        if (m_view)
            m_view->setColumnPixels(i, qv::TwipsToPixels(h.width));
    }
    return true;
}

// A field used twice makes addColumns() stop. With m_desktop set this is a failed fill that emits
// Erro; otherwise the user gets a message and only the false result tells the caller.
bool Lista::buildColumns()
{
    if (addColumns())
        return true;
    if (m_desktop) {
        failFill(ErrKeyNotUnique, QStringLiteral("Key is not unique in collection"));
        return false;
    }
    qv::MsgBox(QStringLiteral("Existe um problema com as colunas selecionadas para esta pesquisa. Por "
                              "favor reponha as definições originais."),
               qv::Mb::Information);
    return false;
}

void Lista::Fill_Headers()
{
    countHeaders();
    if (!addColumns())
        fail("Fill_Headers", ErrKeyNotUnique, QStringLiteral("Key is not unique in collection"));
}

void Lista::setToolTip()
{
    if (m_view)
        m_view->setCountText(QStringLiteral("Estão listados %1 registos.").arg(m_model->rowCount()));
}

// Ends a fill that cannot go on. active is cleared first, so calls to AddRows() or EndFill() that
// follow do nothing. An empty record set comes here too: it sets the count to zero and emits Erro
// but is not reported, as only the last branch calls reportList().
void Lista::failFill(int number, const QString& description)
{
    m_filling.active = false;
    m_filling.failed = true;
    m_errorNumber = number;
    if (number == ErrObjectNotSet) {
        m_errorDescription = QStringLiteral("Não foi especificado um Recordset ou ListView válido!");
        emptyView(true);
    } else if (number == ErrNoRecord) {
        emptyView(true);
        m_itemsCount = 0;
        setToolTip();
    } else if (number == ErrItemNotFound && m_desktop) {
        m_errorDescription = QStringLiteral("Erro: um dos campos indicados nas definições da listagem não existe na base de dados.");
        emptyView(true);
    } else {
        m_errorDescription = QStringLiteral("Error Number = %1 | Description = %2").arg(number).arg(description);
        emptyView(true);
        m_itemsCount = 0;
        reportList(QStringLiteral("Fill"), number, description);
    }
    emit Erro();
}

bool Lista::beginFill(bool refresh)
{
    m_filling = Filling();
    m_filling.failed = true; // until the checks pass
    // A refresh keeps the columns as they stand, including widths the user has set, since
    // addColumns() would apply the header widths again.
    if (!refresh && m_model->columnCount() > 0)
        m_model->clearColumns();
    if (Key_Field.isEmpty()) {
        failFill(ErrKeyField, QStringLiteral("Tem de especificar um Key_Field"));
        return false;
    }
    // Must come before buildColumns(), which loops up to the count stored here.
    const int count = countHeaders();
    if (!m_view) {
        failFill(ErrObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
        return false;
    }
    if (!refresh && !buildColumns())
        return false; // a repeated column: told, the old rows stay, no event (the desktop's: a failure)
    // Taken in header order, so a format's place in the list is its column number in the model.
    QStringList formats;
    for (int i = 0; i < count; ++i)
        formats.append(m_headers[size_t(i)].format);
    m_itemsCount = 0;
    m_model->beginRows(std::move(formats));
    m_filling.failed = false;
    m_filling.active = true;
    return true;
}

bool Lista::BeginFill()
{
    return beginFill(false);
}

void Lista::AddRows(const qv::db::Recordset& rs)
{
    addRows(rs, false);
}

// Adds the records beyond those already read, so it can be called again as the record set grows:
// after 200 records, a call with 500 goes on at record 201. pump lets window messages run during
// the loop; Fill() asks for it and AddRows() does not.
void Lista::addRows(const qv::db::Recordset& rs, bool pump)
{
    if (!m_filling.active || rs.RecordCount() <= m_filling.added)
        return;
    Filling& f = m_filling;
    // Set as soon as there is a record, even if every key turns out to be empty or repeated;
    // EndFill() then ends normally with no rows instead of reporting an empty record set.
    f.anyRow = true;
    const bool images = m_images && !m_images->isEmpty();
    // A second cursor, so the record set handed to modules and callers keeps its position.
    const qv::db::RecordsetPtr cursor = rs.Clone();
    auto& r = *cursor;
    // Field indexes are looked up once per fill and reused by later calls, so every record set
    // passed during one fill must have its fields in the same order.
    if (!f.resolved) {
        f.keyIndex = r.FieldIndex(Key_Field);
        bool missing = f.keyIndex < 0;
        f.fieldIndex.resize(m_headerCount);
        for (int i = 0; i < m_headerCount; ++i) {
            f.fieldIndex[i] = r.FieldIndex(m_headers[size_t(i)].field);
            missing = missing || f.fieldIndex[i] < 0;
        }
        // Conditions only choose icons, so without images their fields are not looked up and may
        // be absent from the record set.
        f.condIndex.resize(images ? m_conditionsCount : 0);
        for (int i = 0; i < f.condIndex.size(); ++i) {
            f.condIndex[i] = r.FieldIndex(m_conditions[size_t(i)].field);
            missing = missing || f.condIndex[i] < 0;
        }
        if (missing) {
            failFill(ErrItemNotFound, QLatin1String(kNotFound));
            return;
        }
        f.resolved = true;
    }
    m_model->setSource(rs.Clone(), f.fieldIndex); // its own cursor: a cell shown does not move this one
    r.SetAbsolutePosition(f.added + 1);
    QElapsedTimer sinceShown, sinceEvents;
    sinceShown.start();
    sinceEvents.start();
    // The first screen goes to the view at once, then what was gathered every half second (each addition
    // lays the whole view out again); window messages run about every 50 ms.
    auto show = [&] {
        // m_itemsCount counts accepted rows and rowCount() announced ones, so equal numbers mean
        // the view is up to date.
        if (m_model->rowCount() == m_itemsCount)
            return;
        m_model->showRows();
        if (m_view)
            m_view->showAddedRows();
        sinceShown.restart();
    };
    for (; !r.EOF_(); r.MoveNext()) {
        // Counts every record read, also those skipped below, because it gives the record's
        // position. If the second of three records has a Null key, rows 0 and 1 point at positions
        // 0 and 2.
        ++f.added;
        const QVariant key = r.Value(f.keyIndex);
        if (qv::IsEmptyOrNull(key))
            continue;
        int icon = 0;
        if (images) {
            // The default image holds unless a condition matches; the first match in the order the
            // conditions were added wins.
            icon = m_defaultImage;
            for (int c = 0; c < f.condIndex.size(); ++c)
                if (oleEqual(r.Value(f.condIndex[c]), m_conditions[size_t(c)].value)) {
                    icon = m_conditions[size_t(c)].image;
                    break;
                }
        }
        if (!m_model->addRow(key, icon, f.added - 1))
            continue; // a repeated key is dropped
        ++m_itemsCount;
        // The clock is read only at every 200th row. If 450 ms have passed at row 200, those rows
        // wait until row 400 or a later multiple.
        if (m_itemsCount == qv::db::Recordset::FirstRowsTold || (m_itemsCount % 200 == 0 && sinceShown.elapsed() >= 500))
            show();
        if (pump && m_itemsCount % 200 == 0 && sinceEvents.elapsed() >= 50) {
            QCoreApplication::processEvents(); // the window stays responsive through a long fill
            sinceEvents.restart();
        }
    }
    // Announces the rows gathered since the last timed showing; without it the tail of the list
    // would stay hidden.
    show();
}

// Closes a fill once, with either Fim or Erro. After a failure active is already false, so no
// second event follows.
void Lista::EndFill()
{
    if (!m_filling.active)
        return;
    if (!m_filling.anyRow) {
        failFill(ErrNoRecord, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
        return;
    }
    m_filling.active = false;
    setToolTip();
    emit Fim();
}

void Lista::Fill(qv::db::RecordsetPtr rs, bool refresh)
{
    // Runs before beginFill(), so the rows are then gathered from the renewed record set.
    if (refresh && m_requeryOnRefresh) {
        auto own = Recordset();
        if (!own->Requery()) {
            failFill(3704, QStringLiteral("Operation is not allowed when the object is closed."));
            return;
        }
    }
    if (!beginFill(refresh))
        return;
    // A null rs means the current record set is read again, which is how Refresh() calls this.
    if (rs)
        m_rs = rs;
    // Recordset() creates the object when there is none, so m_rs can be dereferenced below.
    if (!Recordset()->IsOpen()) {
        failFill(3704, QStringLiteral("Operation is not allowed when the object is closed."));
        return;
    }
    addRows(*m_rs, true);
    EndFill();
}

// Works in three ways. all = 0 refills the whole list. Without a statement or a key, all is a
// position counted from one, and that record is read again into its row. With both, the statement
// fetches one record and pKey finds the row, which is then updated, removed when no record came
// back, or brought in by a full refill when the key is not listed.
void Lista::Refresh(int all, const QString& strSql, const QString& pKey)
{
    if (all == 0) {
        Fill(nullptr, true);
        return;
    }
    // Reads fields by name, since the indexes in m_filling belong to the fill's record set and
    // this record may come from another statement. Values go in header order, which is how the
    // model reads a row's own values by column.
    auto fillRow = [this](int row, const qv::db::Recordset& r, bool iconFromConditions, bool resetIcon) {
        QVector<QVariant> values;
        values.reserve(m_headerCount);
        for (int i = 0; i < m_headerCount; ++i)
            values.append(r.Value(m_headers[size_t(i)].field));
        int icon = m_model->icon(row);
        bool setIcon = false;
        // Starts from the default image, so a row that no longer meets a condition loses that
        // condition's icon. Without resetIcon the present icon stays unless a condition matches.
        if (resetIcon && m_images) {
            icon = m_images->isEmpty() ? icon : m_defaultImage;
            setIcon = !m_images->isEmpty();
        }
        if (iconFromConditions)
            for (int c = 0; c < m_conditionsCount; ++c)
                if (oleEqual(r.Value(m_conditions[size_t(c)].field), m_conditions[size_t(c)].value)) {
                    icon = m_conditions[size_t(c)].image;
                    setIcon = true;
                    break;
                }
        m_model->updateRow(row, values, icon, setIcon);
    };
    if (strSql.isEmpty() || pKey.isEmpty()) {
        countHeaders();
        auto rs = Recordset();
        if (rs->EOF_())
            return;
        rs->Requery();
        rs->SetAbsolutePosition(all);
        if (rs->EOF_())
            return;
        // Records count from one and rows from zero: all = 5 reads record 5 into row 4.
        fillRow(all - 1, *rs, true, false);
        return;
    }
    // A connection set on the list takes precedence over the library's shared one.
    qv::db::Connection& c = m_conn ? *m_conn : FinderData::instance().SqlServer();
    // The statement is made from a stored list statement: one read-only SELECT, or refused with the reason.
    QString why;
    auto one = qv::db::RunReadOnlySelect(c, strSql, &why);
    if (!one) {
        fail("Refresh", ErrProviderCommand, why);
        return;
    }
    // pKey comes without the "#" that the model's keys carry: "17" is looked up as "17#".
    const QString itemKey = pKey + QLatin1Char('#');
    const int row = m_model->findKey(itemKey);
    if (one->EOF_()) {
        if (row >= 0)
            m_model->removeRowAt(row);
    } else if (row >= 0) {
        fillRow(row, *one, m_images != nullptr, m_images != nullptr);
    } else {
        // A single record does not tell where its row belongs in the list's order, so the whole
        // list is read again.
        Fill(nullptr, true);
    }
    one->Close();
}

// Writes one header slot for AddHeader() and EditHeader(). The field is required; an empty label
// or format and a zero size or align keep what the slot holds, so an edit with size 1500 and the
// rest empty or zero changes only the field and the width. Bad input is reported under the
// caller's name, emits Erro and leaves the slot untouched.
bool Lista::setHeader(int index, const QString& field, const QString& label, int size, int align,
                      const QString& format, const char* procedure)
{
    if (index < 0 || index >= MaxHeaders) {
        m_errorNumber = ErrSubscript;
        m_errorDescription = QStringLiteral("Error Number = 9 | Description = Subscript out of range");
        reportList(QLatin1String(procedure), ErrSubscript, QStringLiteral("Subscript out of range"));
        emit Erro();
        return false;
    }
    if (field.isEmpty()) {
        m_errorNumber = 1;
        m_errorDescription = QStringLiteral("Error Number = 1 | Description = Field não especificado");
        reportList(QLatin1String(procedure), 1, QStringLiteral("Field não especificado"));
        emit Erro();
        return false;
    }
    Header& h = m_headers[size_t(index)];
    h.field = field;
    if (!label.isEmpty())
        h.caption = label;
    if (size != 0)
        h.width = size;
    if (!format.isEmpty())
        h.format = format;
    // The first column is kept at alignment 0, left, whatever the caller passes.
    if (index == 0)
        h.align = 0;
    else if (align != 0)
        h.align = align;
    return true;
}

bool Lista::AddHeader(const QString& field, const QString& label, int size, int align, const QString& format)
{
    if (!setHeader(m_addPosition, field, label, size, align, format, "AddHeader"))
        return false;
    // Moves on only after success, so a refused header leaves no gap at which countHeaders() would
    // stop.
    ++m_addPosition;
    return true;
}

bool Lista::EditHeader(int index, const QString& field, const QString& label, int size, int align,
                       const QString& format)
{
    return setHeader(index, field, label, size, align, format, "EditHeader");
}

void Lista::ClearHeaders()
{
    for (auto& h : m_headers)
        h = Header();
    m_addPosition = 0;
    m_model->clearColumns();
}

bool Lista::AddCondition(const QString& field, const QVariant& value, int imageIndex)
{
    // Image 0 means no icon, so a condition asking for it would choose nothing and is refused.
    if (field.isEmpty() || imageIndex == 0)
        return false;
    if (m_conditionsCount >= MaxConditions) {
        reportList(QStringLiteral("AddCondition"), ErrSubscript, QStringLiteral("Subscript out of range"));
        return false;
    }
    m_conditions[size_t(m_conditionsCount)] = {field, value, imageIndex};
    ++m_conditionsCount;
    return true;
}

void Lista::ClearConditions()
{
    // Resetting the count is enough: loops stop at it, and AddCondition() overwrites the old
    // entries from the start.
    m_conditionsCount = 0;
}

QString Lista::ConvertKey(const QString& key)
{
    if (key.isEmpty()) {
        fail("ConvertKey", 5, QStringLiteral("Invalid procedure call or argument"));
        return QString();
    }
    // Removes the last character without checking that it is "#", so the argument must be a full
    // item key such as "17#".
    return key.left(key.size() - 1);
}

// Searches the list's own record set from its first record, comparing the key field as text with
// the key less its "#". This moves the record set's position, and a match leaves it on the record
// found. With no match, or an unknown field, it reports an error and returns an invalid value.
QVariant Lista::Return_FieldValue(const QString& key, const QString& field)
{
    auto rs = Recordset();
    const QString k = ConvertKey(key);
    rs->MoveFirst();
    const int keyIndex = rs->FieldIndex(Key_Field);
    const int fieldIndex = rs->FieldIndex(field);
    if (keyIndex >= 0 && fieldIndex >= 0)
        for (; !rs->EOF_(); rs->MoveNext())
            if (!qv::IsEmptyOrNull(rs->Value(keyIndex)) && rs->Value(keyIndex).toString() == k)
                return rs->Value(fieldIndex);
    fail("Return_FieldValue", ErrNoRecord, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    return QVariant();
}

// Returns the full item key with its "#", the form SelectKey() and ConvertKey() take, or an empty
// text when there is no view or no current row.
QString Lista::SelectedKey() const
{
    const int row = m_view ? m_view->currentRow() : -1;
    if (row < 0 || row >= m_model->rowCount())
        return QString();
    return m_model->data(m_model->index(row, 0), ListaModel::KeyRole).toString();
}

bool Lista::SelectKey(const QString& key)
{
    const int row = m_model->findKey(key);
    if (row < 0 || !m_view)
        return false;
    m_view->setCurrentRow(row);
    return true;
}

double Lista::ColumnWidthTwips(int i) const
{
    if (!m_view || i < 0 || i >= m_model->columnCount())
        return 0;
    // A column the user has not resized keeps its width in twips exactly.
    const int px = m_view->columnPixels(i);
    const int twips = m_model->columns()[i].widthTwips;
    // Pixels are coarser than twips, so converting back could change an untouched width. Only a
    // width differing from the header's is worked out, at 15 twips a pixel: 80 pixels give 1200.
    if (px == qv::TwipsToPixels(twips))
        return twips;
    return px * 15.0;
}

} // namespace qv::finder
