// The search window's criterion editors, the search step and the keys.
#include "frmpesquisar.h"
#include "frmpesquisar_p.h"
#include "criteria.h"
#include "finderdata.h"
#include "frmpesquisar_menus.h"
#include "listatreeview.h"
#include "listquery.h"
#include "moderrors.h"
#include "modtestconnection.h"
#include "prompter.h"
#include "qvvariant.h"
#include "recordopen.h"
#include "reportquery.h"
#include "sqltext.h"
#include "userdefaults.h"
#include "vbruntime.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QGuiApplication>

namespace qv::finder {

using namespace searchwindow;

// ---- Criterion editors and the search step ---------------------------------------------------------

void frmPesquisar::TParametros()
{
    // An empty tree, no current item or an item without a matching field all leave the editor
    // frames as they are. Otherwise the field's type text picks one of six frames, and both list
    // types share FrameCombo.
    if (Parametros->topLevelItemCount() == 0)
        return;
    SearchField field;
    if (!selectedField(&field))
        return;
    const QString& type = field.type;
    QFrame* frame = nullptr;
    if (type == QLatin1String("Text"))
        frame = FrameTexto;
    else if (type == QLatin1String("Number"))
        frame = FrameNumber;
    else if (type == QLatin1String("Date"))
        frame = FrameData;
    else if (type == QLatin1String("Time"))
        frame = FrameHora;
    else if (type == QLatin1String("Boolean"))
        frame = FrameYesNo;
    else if (type == QLatin1String("ListNumber") || type == QLatin1String("ListText"))
        frame = FrameCombo;
    if (!frame)
        return; // an unknown type leaves the editor shown before
    // One frame is shown and the other five are hidden in the same pass. Command10_Click builds a
    // criterion for each frame that is not hidden, so two frames left showing would add two
    // criteria in one search.
    for (QFrame* f : {FrameTexto, FrameNumber, FrameData, FrameHora, FrameYesNo, FrameCombo})
        f->setVisible(f == frame);
    // DataCombo2 holds texts with a number attached to each, DataCombo1 holds plain text. Exactly
    // one of them may stay unhidden here, because runCriterion tests isHidden() on both to decide
    // whose missing choice stops the search.
    if (frame == FrameCombo) {
        const bool numberList = type == QLatin1String("ListNumber");
        DataCombo2->setVisible(numberList);
        DataCombo1->setVisible(!numberList);
        fillListEditor(field, numberList);
    }
}

// Refills the box from the field's list statement, one item per row in the order the rows come.
// Duplicate texts are kept. A number list also attaches the bound column's value to each item,
// which runCriterion later hands to Sel_ListNumber.
void frmPesquisar::fillListEditor(const SearchField& f, bool numberList)
{
    const QString proc = QStringLiteral("TParametros");
    QComboBox* box = numberList ? DataCombo2 : DataCombo1;
    const QString& boundField = f.boundField;
    const QString& listField = f.listField;
    // The field's list statement is its definition's: one read-only SELECT, or refused and said.
    QString why;
    qv::db::RecordsetPtr rs = OpenFieldList(db(), f, &why);
    if (!rs || !rs->IsOpen()) {
        box->clear();
        qv::MsgBox(why, qv::Mb::Information, windowTitle());
        report(proc, 5, why); // after its box: no second telling
        return;
    }
    // Emptied before the columns are checked, so a list with a missing column shows no choices
    // rather than those of the field selected before.
    box->clear();
    // A negative index means the recordset has no such column. The bound column matters to a
    // number list alone, so a text list may lack it.
    if (rs->FieldIndex(listField) < 0 || (numberList && rs->FieldIndex(boundField) < 0)) {
        report(proc, 3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
        return;
    }
    while (!rs->EOF_()) {
        const QVariant v = rs->Value(listField);
        // Rows whose text is Null or empty are skipped, since an empty text counts as "nothing
        // chosen" in runCriterion.
        if (!qv::IsEmptyOrNull(v) && !v.toString().isEmpty()) {
            // A bound value that is not numeric leaves 0 attached to the item; the row is still
            // listed.
            qint32 itemData = 0;
            if (numberList) {
                const QVariant bound = rs->Value(boundField);
                if (qv::IsNumeric(bound)) {
                    const double n = qv::ToDouble(bound);
                    // The item's number is a qint32, so the range is tested on the double before
                    // the cast. 2147483647 passes; 2147483648 is reported as error 6 and ends the
                    // filling, with the earlier rows still in the box.
                    if (n < -2147483648.0 || n > 2147483647.0) {
                        report(proc, 6, QStringLiteral("Overflow"));
                        return;
                    }
                    itemData = qint32(qv::ToLongHalfEven(n));
                }
                box->addItem(v.toString(), itemData);
            } else {
                box->addItem(v.toString());
            }
        }
        rs->MoveNext();
    }
    rs->Close();
    // Adding the first item to an empty combo box makes Qt select it. Index -1, or an empty edit
    // text for the text list, undoes that, so runCriterion's guard sees no choice until the user
    // makes one.
    if (numberList)
        box->setCurrentIndex(-1);
    else
        box->setEditText(QString());
}

// On entry the box goes back from its formatted text to the raw text kept in its tag, all selected
// so that typing replaces it.
void frmPesquisar::numberFocusIn(QLineEdit* box)
{
    box->setText(box == NumberIni ? NumberIniTag : NumberFimTag);
    box->selectAll();
}

// An empty box passes. Dots become commas before the test, so 1.5 turns into 1,5, and the changed
// text stays in the box whether or not it passes; numberFocusOut then reads that same text.
bool frmPesquisar::numberValidate(QLineEdit* box)
{
    if (box->text().isEmpty())
        return true;
    QString t = box->text();
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    box->setText(t);
    return qv::IsNumeric(t);
}

// Keeps the typed text in the tag and shows a two-decimal form in the box. The tag is what
// numberFocusIn brings back, so repeated visits do not reformat an already formatted number.
void frmPesquisar::numberFocusOut(QLineEdit* box)
{
    const QString raw = box->text();
    // An empty box stays empty instead of showing a formatted zero, because runCriterion tests the
    // box for emptiness to ask for both ends of the range.
    const QString shown = raw.isEmpty() ? QString() : qv::Format(qv::ToDouble(raw), QStringLiteral("#,##0.00"));
    (box == NumberIni ? NumberIniTag : NumberFimTag) = raw;
    box->setText(shown);
    // Leaving the start box copies its value over the end box, replacing what was there: entering
    // 10 gives the range 10 to 10 until another end is typed. Qt sends FocusOut before the next
    // box's FocusIn, so moving on to NumberFim already loads the copied tag.
    if (box == NumberIni) {
        NumberFimTag = raw;
        NumberFim->setText(shown);
    }
}

// A blank time passes without a message. Trimming serves the test alone; the box keeps its text as
// typed.
bool frmPesquisar::timeValidate(QLineEdit* box)
{
    const QString t = box->text().trimmed();
    if (t.isEmpty())
        return true;
    bool valid = qv::IsDate(t);
    // Any one matching pattern is enough, in addition to what IsDate accepts. For example 9:5 is
    // read by H:m although it lacks two-digit minutes.
    for (const char* f : {"H:mm", "H:mm:ss", "HH:mm", "HH:mm:ss", "H:m", "H:m:s"})
        valid = valid || QTime::fromString(t, QString::fromLatin1(f)).isValid();
    if (!valid)
        qv::MsgBox(box == Hora_Ini ? QStringLiteral("O valor para o campo Hora Inicial que digitou não é válido!")
                                   : QStringLiteral("O valor para o campo Hora Fim que digitou não é válido!"),
                   qv::Mb::Information);
    return valid;
}

// Returns false and leaves *out untouched when no tree item is current or its stored key matches
// no entry in m_st.Fields. On success the caller gets its own copy, so the trimming does not alter
// the shared field list.
bool frmPesquisar::selectedField(SearchField* out) const
{
    QTreeWidgetItem* item = Parametros->currentItem();
    const SearchField* f = item ? FindField(m_st.Fields, item->data(0, Qt::UserRole).toString()) : nullptr;
    if (!f)
        return false;
    *out = *f;
    // A Null column reads as an empty text.
    for (QString* text : {&out->boundField, &out->listField, &out->listSql, &out->format})
        *text = text->trimmed();
    return true;
}

// Turns the named editor's content into one criterion and passes its display line to
// afterCriterion. Some exits stop without listing, while others call afterCriterion with a null
// line, which may list again with the criteria already given.
void frmPesquisar::runCriterion(const QString& frame)
{
    const bool list = frame == QLatin1String("FrameCombo"), text = frame == QLatin1String("FrameTexto");
    const bool number = frame == QLatin1String("FrameNumber");
    // The type's guard: a list or a yes/no without a choice does nothing at all.
    if (list && ((!DataCombo1->isHidden() && DataCombo1->currentText().isEmpty())
                 || (!DataCombo2->isHidden() && DataCombo2->currentIndex() < 0)))
        return;
    if (frame == QLatin1String("FrameYesNo") && Combo1->currentText().isEmpty())
        return;
    if (Parametros->topLevelItemCount() == 0)
        return;
    SearchField selected;
    if (!selectedField(&selected))
        return;
    EnableClearRefresh(true); // before the value is looked at
    const QString proc = list ? QStringLiteral("Sel_List") : text ? QStringLiteral("Sel_Text")
        : number ? QStringLiteral("Sel_Number") : frame == QLatin1String("FrameData") ? QStringLiteral("Sel_Date")
        : frame == QLatin1String("FrameHora") ? QStringLiteral("Sel_Hora") : QStringLiteral("Sel_Boolean");
    if (text && Text1->text().trimmed().isEmpty()) {
        afterCriterion(QString()); // no value: the list runs again with the criteria given
        return;
    }
    // Both ends are required and are checked before any database read. A range open on one side is
    // refused with a message.
    if (number && (NumberIni->text().isEmpty() || NumberFim->text().isEmpty())) {
        qv::MsgBox(QStringLiteral("Tem de indicar um número de inicio e de fim."), qv::Mb::Exclamation, windowTitle());
        return;
    }
    // The field: the text editor's own SQL name; the others read the field's row by its caption afresh.
    SearchField f = selected;
    if (!text) {
        // The two flags separate a failed read from a missing row: ok false is reported and ends
        // the step, while found false means the read worked but no row has this caption.
        bool found = false, ok = true;
        QString err;
        f = ReadFieldByCaption(db(), m_st.Pesquisa_ID, selected.caption, &found, &ok, &err);
        if (!ok) {
            report(proc, 5, err);
            return;
        }
        if (!found) {
            if (!list) // dates, times, numbers and yes/no list again without a criterion
                afterCriterion(QString());
            return;
        }
    }
    // Without a field name there is nothing to compare against, so the step ends with neither a
    // criterion nor a new listing.
    if (f.name.isEmpty())
        return;
    QString expression;
    // Text, list and number criteria compare a calculated expression, which needs the SQL of the
    // table chosen in Combo5. Dates, times and yes/no values use the field's name directly and
    // skip this read.
    if (text || list || number) {
        bool ok = true;
        const SearchTable table = ReadSearchTable(db(), m_st.Pesquisa_ID, Combo5->currentText(), &ok);
        if (!ok) {
            report(proc, 5, db().LastErrorText());
            return;
        }
        expression = CalcFieldQuiet(f.name, table.sql);
    }
    // The options are read from the controls at the moment of the search. Without a menu object,
    // ignorar is false.
    CriterionOptions o;
    o.logica = Combo2->currentText();
    o.grupo = Combo3->currentText();
    o.campo = Combo4->currentText();
    o.ignorar = m_menus && m_menus->checked(QStringLiteral("mnIgnorar"));
    const qv::db::Dialect& d = db().dialect();
    Criterion c;
    // For lists the type comes from the row just read by caption, not from the copy taken from the
    // tree.
    if (list) {
        if (f.type == QLatin1String("ListText"))
            c = Sel_ListText(expression, DataCombo1->currentText(), o, d);
        else if (DataCombo2->currentIndex() >= 0)
            c = Sel_ListNumber(expression, DataCombo2->currentText(), DataCombo2->currentData().toLongLong(), o, d);
    } else if (frame == QLatin1String("FrameData")) {
        c = Sel_Date(f.name, f.caption, Data_Ini->date(), Data_Fim->date(), o, d);
    } else if (number) {
        // Both forms of each number are passed: the tag with the raw typed text, such as 1234,5,
        // and the box text, which is the formatted one once the box has lost the focus.
        c = Sel_Number(expression, f.caption, NumberIniTag, NumberFimTag, NumberIni->text(), NumberFim->text(), f.format, o);
    } else if (text) {
        c = Sel_Text(expression, Text1->text(), o, d);
    } else if (frame == QLatin1String("FrameYesNo")) {
        c = Sel_Boolean(f.name, Combo1->currentText(), o);
    } else if (frame == QLatin1String("FrameHora")) {
        QString err;
        c = Sel_Hora(f.name, f.caption, Hora_Ini->text(), Hora_Fim->text(), o, d, &err);
        if (!c.ok && !err.isEmpty())
            report(proc, 13, err); // an empty or unreadable time adds nothing
    }
    if (!c.ok)
        return;
    const QString line = ApplyCriterion(m_st.strWhere, c, f.caption, o.grupo);
    // The editor's reset: the text box is emptied, a number list chooses nothing again.
    if (text)
        Text1->clear();
    // Back to no choice, so another search on the same number list stops at the guard until an
    // item is picked again. DataCombo1 keeps its text.
    if (list)
        DataCombo2->setCurrentIndex(-1);
    afterCriterion(line);
}

void frmPesquisar::afterCriterion(const QString& line)
{
    // Null, not merely empty, marks "no new criterion": QString() adds no row to List2 but can
    // still lead to a listing below.
    if (!line.isNull())
        List2->addItem(line);
    // Lists only in a visible window, and only when ForceListar demands it or mnSelect is checked.
    // Otherwise the criterion waits in List2 for a later listing.
    if (isVisible() && (ForceListar || (m_menus && m_menus->checked(QStringLiteral("mnSelect")))))
        Listar(false, QString());
}

void frmPesquisar::Command10_Click()
{
    if (!isVisible()) { // only the last step: the pointer and the search button's flag
        setHourglass(false);
        ForceListar = false;
        return;
    }
    setHourglass(true);
    // With mnLimparAuto checked, the earlier criteria go first, so the new one stands alone. This
    // has to come before the builders run, or it would wipe the criterion just added.
    if (m_menus && m_menus->checked(QStringLiteral("mnLimparAuto")))
        Command3_Click();
    // Taking the focus from an editor sends it FocusOut, so a number still being typed reaches its
    // tag through numberFocusOut before runCriterion reads it. Leaving Parametros likewise runs
    // TParametros, which picks the frame tested below.
    setFocus();
    QCoreApplication::processEvents();
    // The strings are the keys runCriterion compares against, so a frame renamed here must be
    // renamed there too.
    const std::pair<QFrame*, const char*> builders[] = {
        {FrameCombo, "FrameCombo"}, {FrameData, "FrameData"}, {FrameNumber, "FrameNumber"},
        {FrameTexto, "FrameTexto"}, {FrameYesNo, "FrameYesNo"}, {FrameHora, "FrameHora"}};
    for (const auto& [frame, name] : builders)
        if (!frame->isHidden())
            runCriterion(QString::fromLatin1(name));
    setHourglass(false);
    // Reset last, because afterCriterion reads this flag while the builders run. It therefore
    // forces a listing for this one search.
    ForceListar = false;
}

void frmPesquisar::Command3_Click()
{
    // The condition text, the result list and the lines in List2 are emptied together, so that
    // List2 does not show criteria that no longer apply.
    m_st.strWhere.clear();
    if (m_lista)
        m_lista->Clear();
    List2->clear();
    Command3->setEnabled(false);
    Command8->setEnabled(false);
    // These names must already be keys in m_skin when this runs, since the control found is used
    // without a test.
    m_skin.value(QStringLiteral("FXRefrescar"))->setEnabled(false);
    m_skin.value(QStringLiteral("FXLimpar"))->setEnabled(false);
    if (m_menus) {
        m_menus->setItemEnabled(QStringLiteral("mnLimpar"), false);
        m_menus->setItemEnabled(QStringLiteral("mnRefrescar"), false);
    }
    for (const char* n : {"FXLimpar2_Fundo", "FXLimpar2", "FXLimpar2_Over"})
        m_skin.value(QString::fromLatin1(n))->hide();
    // isHidden() asks for the box's own flag, so a number box inside a hidden frame is still
    // reset. Text and tag are set together; with the old tag left, the next numberFocusIn would
    // bring the old number back.
    if (!NumberIni->isHidden()) {
        NumberIni->setText(QStringLiteral("0"));
        NumberIniTag = QStringLiteral("0");
    }
    if (!NumberFim->isHidden()) {
        NumberFim->setText(QStringLiteral("0"));
        NumberFimTag = QStringLiteral("0");
    }
    const QString formats[3] = {m_st.Sum1_Format, m_st.Sum2_Format, m_st.Sum3_Format};
    // Index n pairs the tag and format with label n + 1: n = 0 serves DSUM1_Label, n = 2 serves
    // DSUM3_Label. Hidden labels keep their caption.
    for (int n = 0; n < 3; ++n) {
        SkinControl* l = m_skin.value(QStringLiteral("DSUM%1_Label").arg(n + 1));
        if (!l->isHidden())
            l->setCaption(ZeroSumCaption(m_sumTags[n], formats[n]));
    }
    ListView1_ClearHeaders();
    saveDefaults(QStringLiteral(" "), QStringLiteral(" "));
}

void frmPesquisar::Command2_Click() { Unload(); }

void frmPesquisar::Sair()
{
    // The two flags mirror each other, here and in eventFilter, and must change together.
    // keyPressEvent reads ListHasFocus to decide what Enter does.
    ListHasFocus = false;
    m_st.ListFocused = false;
    saveDefaults(QString(), QString());
    Command3->setEnabled(false);
    Command8->setEnabled(false);
    if (m_menus) {
        m_menus->setItemEnabled(QStringLiteral("mnLimpar"), false);
        m_menus->setItemEnabled(QStringLiteral("mnRefrescar"), false);
    }
    m_st.Working = false;
}

// Refreshes a list that has rows and returns to the row that was current; an empty list is queried
// again through Listar instead.
void frmPesquisar::Command8_Click()
{
    int index = 0;
    if (ListRowCount() > 0) {
        const QModelIndex cur = ListView1->currentIndex();
        // The position counts from 1, so 0 can stand for "no current row". It also stays 0 when
        // Listar was called.
        index = cur.isValid() ? cur.row() + 1 : 0;
        m_lista->Refresh(0, QString(), QString());
    } else {
        Listar(false, QString());
    }
    // The list may have shrunk, so the position is checked against the new count. Row 4 gives
    // index 5: with 8 items left, row 4 is selected again; with 3, nothing is. A position of 0 or
    // 1 restores nothing.
    if (index > 1 && index <= m_lista->ItemsCount()) {
        const QModelIndex at = m_lista->model()->index(index - 1, 0);
        ListView1->setCurrentIndex(at);
        ListView1->scrollTo(at);
        ListView1->viewport()->update();
        ListView1->setFocus();
    }
}

// Ctrl arrives as a key of its own, code 17, and is remembered in CtrlDown for the letter that
// follows. eventFilter clears the flag on any key release from the controls it forwards here, not
// just on the release of Ctrl.
void frmPesquisar::KeyEvents(int keyCode, int /*shift*/)
{
    if (keyCode == 17) {
        CtrlDown = true;
        return;
    }
    if (!CtrlDown || !m_menus)
        return;
    const struct { int key; const char* item; void (frmPesquisar::*member)(); } shortcuts[] = {
        {'E', "mnExpandirListagem", &frmPesquisar::mnExpandirListagem_Click},
        {'A', "mnRegisto", &frmPesquisar::mnRegisto_Click},
        {'N', "mnNovoRegisto", &frmPesquisar::mnNovoRegisto_Click},
        {'S', "mnRestringuir", &frmPesquisar::Command10_Click},
        {'L', "mnLimpar", &frmPesquisar::Command3_Click},
        {'P', "mnImprimir", &frmPesquisar::mnImprimir_Click},
        {'Q', "mnSair", &frmPesquisar::Command2_Click},
    };
    // A shortcut obeys its menu item: if the item is disabled, the key does nothing. Codes are
    // capital letters, so S arrives as 83.
    for (const auto& s : shortcuts)
        if (keyCode == s.key && m_menus->itemEnabled(QString::fromLatin1(s.item))) {
            (this->*s.member)();
            return;
        }
}

void frmPesquisar::keyPressEvent(QKeyEvent* e)
{
    // Only keys that reach the window itself: no control of it has the focus.
    QWidget* focus = QApplication::focusWidget();
    if (vbKey(e) != 13 || (focus && focus != this)) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Enter outside the result list starts the search. With the list flagged as focused, it picks
    // or opens a record according to the window's mode.
    if (!ListHasFocus) {
        Command10_Click();
        return;
    }
    if (m_st.pickMode()) {
        // The picked key and recordset are stored in m_st before the window closes. With no rows
        // or no selected key both stay as they were, and the window closes all the same.
        if (ListRowCount() > 0 && !m_lista->SelectedKey().isEmpty()) {
            m_st.PickedKey = m_lista->ConvertKey(m_lista->SelectedKey());
            m_st.PickedRecordset = m_lista->Recordset();
        }
        Command2_Click();
    } else if (m_st.openRecordMode()) {
        AbrirRegisto();
    }
}

bool frmPesquisar::eventFilter(QObject* watched, QEvent* e)
{
    if (!ListView1 || !List2 || !Parametros)
        return false; // still building
    const QEvent::Type t = e->type();
    // Hover reset from the editor frames, the restrictions list and the result list.
    if (t == QEvent::MouseMove) {
        if (watched == ListView1->viewport() || watched == List2->viewport()
            || qobject_cast<QFrame*>(watched) == FrameTexto || watched == FrameNumber || watched == FrameData
            || watched == FrameHora || watched == FrameYesNo || watched == FrameCombo)
            GroundZero(QString());
        return false;
    }
    // Qt delivers an item view's mouse events to its viewport, but its key and focus events to the
    // view itself. That is why the tests here name the viewport and those further down name the
    // control.
    if (watched == ListView1->viewport()) {
        if (t == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            if (m_menus)
                m_menus->mnFicheiro->popup(QCursor::pos());
        } else if (t == QEvent::MouseButtonDblClick) {
            ListView1_DblClick();
            // Consumed, so the view's own double-click handling does not run as well.
            return true;
        }
        return false;
    }
    if (watched == Parametros->viewport()) {
        if (t == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton && m_menus)
            m_menus->mnCampos->popup(QCursor::pos());
        return false;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    if (t == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter in the text box searches at once only while mnSelect is checked.
        if (w == Text1 && vbKey(k) == 13 && m_menus && m_menus->checked(QStringLiteral("mnSelect")))
            Command10_Click();
        if (w == Parametros || w == List2 || w == Text1 || w == Combo5 || w == ListView1)
            KeyEvents(vbKey(k), vbShift(k->modifiers()));
        // Enter stays with the control that had it: the window's own handler sees only its own keys.
        return vbKey(k) == 13;
    }
    if (t == QEvent::KeyRelease) {
        if (w == Parametros || w == List2 || w == Text1 || w == Combo5 || w == ListView1)
            CtrlDown = false;
        return false;
    }
    if (t == QEvent::FocusIn) {
        if (w == ListView1) {
            ListHasFocus = true;
            m_st.ListFocused = true;
        } else if (w == NumberIni || w == NumberFim) {
            // A box sent back after a failed validation keeps its rejected text for correction;
            // loading the tag would replace it with the last accepted number. The marker is used
            // up by this one FocusIn.
            if (m_refocused == w)
                m_refocused = nullptr;
            else
                numberFocusIn(static_cast<QLineEdit*>(w));
        }
        return false;
    }
    if (t == QEvent::FocusOut) {
        if (w == ListView1) {
            ListHasFocus = false;
            m_st.ListFocused = false;
        } else if (w == Parametros) {
            TParametros();
        } else if (w == NumberIni || w == NumberFim) {
            auto* box = static_cast<QLineEdit*>(w);
            if (!numberValidate(box)) {
                // The marker is set before the focus returns, so the FocusIn branch can recognise
                // the box. numberFocusOut is skipped, and the tag keeps the last accepted number.
                m_refocused = box;
                // A zero timer waits until the current focus change is over; setting the focus
                // inside it would be overridden by the control gaining it. With the box as
                // context, the call is dropped if the box is destroyed first.
                QTimer::singleShot(0, box, [box] { box->setFocus(); });
                return false;
            }
            numberFocusOut(box);
        } else if (w == Hora_Ini || w == Hora_Fim) {
            auto* box = static_cast<QLineEdit*>(w);
            // No marker is needed for a time box, because nothing rewrites its text when it gains
            // the focus.
            if (!timeValidate(box))
                QTimer::singleShot(0, box, [box] { box->setFocus(); });
        } else if (w == Combo2 || w == Combo3 || w == Combo4) {
            tickStep(static_cast<QComboBox*>(w));
        }
        return false;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace qv::finder
