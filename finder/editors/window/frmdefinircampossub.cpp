/*
 * Two dialogs each edit one entry of the definition editor's lists: a field, or a table or
 * sub-filter. The constructors only build and wire the boxes, so the opener sets `PKey` (and
 * `Update` for a field) and then calls `Form_Load()`, which copies the entry into the boxes and
 * applies the lock to a field. On "&OK" the input is checked and written into the list item looked
 * up again by key, or appended as a new one. The editor is held through a `QPointer`, so a dialog
 * that outlives it closes without writing.
 */
#include "frmdefinircampossub.h"
#include "definitionlists.h"
#include "editorsupport.h"
#include "frmdefinircampos.h"
#include "prompter.h"
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace qv::finder::editors {

namespace {
// The visible text is also the stored value: `write()` saves `currentText()`. Rewording or
// translating an entry would change the definitions, and existing fields would no longer match it.
// The order is free, because `Form_Load()` searches by text.
const QStringList kTypes{QStringLiteral("Text"),    QStringLiteral("Date"),    QStringLiteral("Time"),
                         QStringLiteral("ListNumber"), QStringLiteral("ListText"), QStringLiteral("Boolean"),
                         QStringLiteral("Number")};
// Here the position is what gets stored: "Esquerda" is "0", "Direita" "1" and "Centrado" "2".
// Reordering would change the meaning of stored fields, and a new entry also needs the index tests
// in `Form_Load()` and `write()` adapted.
const QStringList kAligns{QStringLiteral("Esquerda"), QStringLiteral("Direita"), QStringLiteral("Centrado")};

// A `maxLength` of 0 leaves the line edit at Qt's own limit, as for the table description. A
// positive limit applies to `setText()` as well as to typing.
QLineEdit* box(QWidget* parent, const char* name, int maxLength)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        b->setMaxLength(maxLength);
    return b;
}

QLabel* heading(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Hands the two buttons back through the pointers because each dialog keeps them as members and
// connects them to its own slots.
void buttons(QWidget* w, QVBoxLayout* v, QPushButton** ok, QPushButton** cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    *ok = new QPushButton(QStringLiteral("&OK"), w);
    (*ok)->setObjectName(QStringLiteral("Command1"));
    *cancel = new QPushButton(QStringLiteral("&Cancelar"), w);
    (*cancel)->setObjectName(QStringLiteral("Command2"));
    row->addWidget(*ok);
    row->addWidget(*cancel);
    v->addLayout(row);
}

// Returns false every time, so that a check can show its message and fail in one `return`
// statement. The void slots cast the result away.
bool refuseBox(const QString& message)
{
    qv::MsgBox(message, qv::Mb::Information, QStringLiteral("Pesquisa"));
    return false;
}
} // namespace

// ---- Field dialog ---------------------------------------------------------------------------------------------

frmDefinirCamposSub::frmDefinirCamposSub(frmDefinirCampos* mainClass) : MainClass(mainClass)
{
    setObjectName(QStringLiteral("frmDefinirCamposSub"));
    MakeToolWindow(this, mainClass, 6000, 6900, QStringLiteral("Campo"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(heading(this, QStringLiteral("Propriedades do Campo:")));
    auto* form = new QFormLayout;
    Caption1 = box(this, "Caption1", 29);
    Campo = box(this, "Campo", 29);
    Tipo = new QComboBox(this);
    Tipo->setObjectName(QStringLiteral("Tipo"));
    Align = new QComboBox(this);
    Align->setObjectName(QStringLiteral("Align"));
    Width1 = box(this, "Width1", 8);
    Text1 = box(this, "Text1", 8);
    Format = box(this, "Format", 29);
    form->addRow(QStringLiteral("Descrição:"), Caption1);
    form->addRow(QStringLiteral("Campo SQL:"), Campo);
    form->addRow(QStringLiteral("Tipo:"), Tipo);
    form->addRow(QStringLiteral("Alinhamento:"), Align);
    form->addRow(QStringLiteral("Largura - Lista:"), Width1);
    form->addRow(QStringLiteral("Largura - Impres.:"), Text1);
    form->addRow(QStringLiteral("Formato:"), Format);
    v->addLayout(form);
    auto* group = new QGroupBox(QStringLiteral("Definições para o Tipo ListNumber:"), this);
    auto* g = new QFormLayout(group);
    SQL = new QPlainTextEdit(group);
    SQL->setObjectName(QStringLiteral("SQL"));
    LField = box(group, "LField", 19);
    BField = box(group, "BField", 19);
    g->addRow(QStringLiteral("Commando SQL:"), SQL);
    g->addRow(QStringLiteral("Listar Campo:"), LField);
    g->addRow(QStringLiteral("Afectar a:"), BField);
    v->addWidget(group);
    buttons(this, v, &Command1, &Command2);
    connect(Command1, &QPushButton::clicked, this, &frmDefinirCamposSub::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmDefinirCamposSub::Command2_Click);
}

// Run it once per dialog, after `PKey` is set: the lists are appended to, so a second call would
// show each type and alignment twice.
void frmDefinirCamposSub::Form_Load()
{
    Tipo->addItems(kTypes);
    // A combo box selects its first item when it is filled. Index -1 undoes that, so a new field
    // has no type until the user picks one and `checked()` can insist on it.
    Tipo->setCurrentIndex(-1);
    Align->addItems(kAligns);
    Align->setCurrentIndex(-1);
    // This default only survives for a new field. For an existing one the stored print width
    // replaces it below, even when that is blank.
    if (Text1->text().isEmpty())
        Text1->setText(QStringLiteral("1000"));
    if (!PKey.isEmpty() && MainClass) {
        if (QTreeWidgetItem* item = MainClass->fieldItem(PKey)) {
            const FieldEntry f = frmDefinirCampos::fieldOf(item);
            Caption1->setText(f.at(FieldEntry::Caption));
            Campo->setText(f.name);
            // A type or alignment outside the lists is kept as it stands, so nothing is lost.
            const QString type = f.at(FieldEntry::Type);
            // The match is case-sensitive: a stored "text" does not find "Text", is appended as an
            // eighth item and goes back as "text" on "&OK".
            int t = Tipo->findText(type, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (t < 0) {
                Tipo->addItem(type);
                t = Tipo->count() - 1;
            }
            Tipo->setCurrentIndex(t);
            const QString align = f.at(FieldEntry::Align);
            // The strings are compared rather than converted, since `toInt()` would turn a blank
            // or unknown alignment into 0, which is "Esquerda". A stored "5" gives -1 here and
            // becomes a fourth item that carries "5" as its data.
            const int a = align == QLatin1String("0") ? 0 : align == QLatin1String("1") ? 1 : align == QLatin1String("2") ? 2 : -1;
            if (a < 0) {
                Align->addItem(align, align);
                Align->setCurrentIndex(Align->count() - 1);
            } else {
                Align->setCurrentIndex(a);
            }
            Width1->setText(f.at(FieldEntry::Width));
            Text1->setText(f.at(FieldEntry::PrintWidth));
            Format->setText(f.at(FieldEntry::Format));
            SQL->setPlainText(f.at(FieldEntry::Sql));
            LField->setText(f.at(FieldEntry::ListField));
            BField->setText(f.at(FieldEntry::BoundField));
        }
    }
    if (MainClass && MainClass->Locked)
        FrmLock();
    CentreOnOwner(this);
}

// `Text1`, the print width, is left out on purpose: it is the one value that may change while
// locked. `Campo` must stay in the list, because `Command1_Click()` reads the lock from its
// enabled state.
void frmDefinirCamposSub::FrmLock()
{
    for (QWidget* w : {static_cast<QWidget*>(Caption1), static_cast<QWidget*>(Campo), static_cast<QWidget*>(Tipo),
                       static_cast<QWidget*>(Align), static_cast<QWidget*>(Width1), static_cast<QWidget*>(Format),
                       static_cast<QWidget*>(SQL), static_cast<QWidget*>(LField), static_cast<QWidget*>(BField)})
        w->setEnabled(false);
}

bool frmDefinirCamposSub::refuse(const QString& message) { return refuseBox(message); }

void frmDefinirCamposSub::Command1_Click()
{
    // Locked, only the print width can change: the boxes the user cannot reach are not checked.
    const bool locked = !Campo->isEnabled();
    // The lock is the one applied when this dialog loaded. Unlocking the editor afterwards does
    // not enable the boxes, so the short check still fits what the user could edit.
    if (locked) {
        if (!IsWidthText(Text1->text()))
            return void(refuse(QStringLiteral("A largura de impressão tem de ser um número inteiro (em twips) ou ficar em branco.")));
    } else if (!checked()) {
        return;
    }
    // With the editor gone there is no list to write to. This test must come before the name check
    // and `write()`, which both use `MainClass` directly.
    if (!MainClass) {
        close();
        return;
    }
    // On an update the field's own key is left out of the comparison, otherwise keeping its name
    // would count as a duplicate. Locked, the name cannot have been edited, so the check is
    // skipped.
    if (!locked && MainClass->fieldNameTaken(Campo->text(), Update ? PKey : QString()))
        return void(refuse(QStringLiteral("Já existe um campo com o nome SQL '%1'.").arg(Campo->text())));
    write();
}

bool frmDefinirCamposSub::checked()
{
    // The combo boxes are tested by index, so a type or alignment that `Form_Load()` appended
    // passes like a listed one. Format, SQL and the two list fields are not checked, whatever the
    // type.
    if (Tipo->currentIndex() < 0)
        return refuse(QStringLiteral("Tem de indicar o tipo de campo."));
    if (Campo->text().isEmpty())
        return refuse(QStringLiteral("Tem de indicar o nome do campo SQL."));
    if (Caption1->text().isEmpty())
        return refuse(QStringLiteral("Tem de indicar a descrição do campo."));
    if (Align->currentIndex() < 0)
        return refuse(QStringLiteral("Tem de indicar o alinhamento do campo."));
    if (!IsWidthText(Width1->text()))
        return refuse(QStringLiteral("A largura da lista tem de ser um número inteiro (em twips) ou ficar em branco."));
    if (!IsWidthText(Text1->text()))
        return refuse(QStringLiteral("A largura de impressão tem de ser um número inteiro (em twips) ou ficar em branco."));
    return true;
}

// Needs a live `MainClass`, which `Command1_Click()` has tested. The whole entry is rebuilt from
// the boxes, also when locked: disabled boxes still hold what `Form_Load()` put there, so a field
// left out here would be lost on each "&OK".
void frmDefinirCamposSub::write()
{
    FieldEntry f;
    f.name = Campo->text();
    f.at(FieldEntry::Caption) = Caption1->text();
    f.at(FieldEntry::Type) = Tipo->currentText();
    f.at(FieldEntry::Width) = Width1->text();
    f.at(FieldEntry::PrintWidth) = Text1->text();
    // Indexes 0 to 2 are stored as their number. Index 3 can only be the item added for an unknown
    // alignment, so its data is stored: "5" stays "5" and does not become "3".
    f.at(FieldEntry::Align) = Align->currentIndex() < 3 ? QString::number(Align->currentIndex()) : Align->currentData().toString();
    f.at(FieldEntry::Format) = Format->text();
    f.at(FieldEntry::ListField) = LField->text();
    f.at(FieldEntry::BoundField) = BField->text();
    f.at(FieldEntry::Sql) = SQL->toPlainText();
    if (Update) {
        QTreeWidgetItem* item = MainClass->fieldItem(PKey);
        // The entry can have been removed from the list while the dialog was open. Returning
        // without `close()` keeps the typed values on screen.
        if (!item) {
            ReportEditorError(objectName(), QStringLiteral("Command1_Click"), 35601, QStringLiteral("Element not found"));
            return;
        }
        frmDefinirCampos::setField(item, f);
        MainClass->showItem(item);
    } else {
        MainClass->appendField(f);
    }
    close();
}

// Nothing reaches the editor's list before `write()`, so closing is enough to discard the input.
void frmDefinirCamposSub::Command2_Click() { close(); }

// ---- Table dialog ---------------------------------------------------------------------------------------------

frmDefinirCamposSub1::frmDefinirCamposSub1(frmDefinirCampos* mainForm) : MainForm(mainForm)
{
    setObjectName(QStringLiteral("frmDefinirCamposSub1"));
    MakeToolWindow(this, mainForm, 6000, 4800, QStringLiteral("Tabela"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(heading(this, QStringLiteral("Propriedades da Tabela ou Sub-filtro:")));
    auto* form = new QFormLayout;
    Caption1 = box(this, "Caption1", 0);
    SQL = new QPlainTextEdit(this);
    SQL->setObjectName(QStringLiteral("SQL"));
    form->addRow(QStringLiteral("Descrição:"), Caption1);
    form->addRow(QStringLiteral("Commando SQL:"), SQL);
    v->addLayout(form);
    buttons(this, v, &Command1, &Command2);
    connect(Command1, &QPushButton::clicked, this, &frmDefinirCamposSub1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmDefinirCamposSub1::Command2_Click);
}

// Column 0 of the item holds the description and column 1 the SQL; `Command1_Click()` writes them
// back in the same places. A key that is not found leaves the boxes empty.
void frmDefinirCamposSub1::Form_Load()
{
    if (MainForm && !PKey.isEmpty())
        if (QTreeWidgetItem* item = MainForm->tableItem(PKey)) {
            Caption1->setText(item->text(0));
            SQL->setPlainText(item->text(1));
        }
    CentreOnOwner(this);
}

void frmDefinirCamposSub1::Command1_Click()
{
    // Both texts are required, and a refusal leaves the dialog open with its input.
    if (Caption1->text().isEmpty())
        return void(refuseBox(QStringLiteral("Tem de indicar a descrição da tabela.")));
    if (SQL->toPlainText().isEmpty())
        return void(refuseBox(QStringLiteral("Tem de indicar o comando SQL.")));
    if (!MainForm) {
        close();
        return;
    }
    // A set `PKey` alone means "change this entry" here; `Update` is not consulted, unlike in the
    // field dialog. Leave the key empty to append a table.
    if (!PKey.isEmpty()) {
        QTreeWidgetItem* item = MainForm->tableItem(PKey);
        if (!item) {
            ReportEditorError(objectName(), QStringLiteral("Command1_Click"), 35601, QStringLiteral("Element not found"));
            return;
        }
        item->setText(0, Caption1->text());
        item->setText(1, SQL->toPlainText());
        MainForm->showItem(item);
    } else {
        MainForm->appendTable(Caption1->text(), SQL->toPlainText());
    }
    close();
}

void frmDefinirCamposSub1::Command2_Click() { close(); }

} // namespace qv::finder::editors
