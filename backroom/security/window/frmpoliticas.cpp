/*
 * Edits one policy through a list of rows that stands between the stored text and the user.
 * Loading reads the policy's record into the fields and m_usersGroups, and Fill_Users_Groups turns
 * each entry of that text into a row. The toolbar then changes the rows alone, so m_usersGroups
 * lags behind them until save rebuilds it from the list. Permission_ID must be set before load
 * runs, since it selects the record read and later written.
 */
#include "frmpoliticas.h"
#include "modcontrols.h"
#include "dataenv.h"
#include "editorlist.h"
#include "editorrun.h"
#include "prompter.h"
#include "qvvariant.h"
#include "securitypicker.h"
#include "securitystore.h"
#include "values.h"
#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv::security {

namespace {
// First argument of each ReportFailure here. The second names the step and need not match the C++
// method: load reports as Form_Load, toolbar as Toolbar2_ButtonClick.
const QString Module = QStringLiteral("frmPoliticaS");

// A row carries the holder's key, text and icon, the same three values that save reads back from
// it.
void addHolder(QTreeWidget* list, const Holder& h)
{
    AddRow(list, h.key, h.text, h.icon);
}
} // namespace

FrmPoliticaS::FrmPoliticaS(QWidget* parent)
    : EditorWindow(QStringLiteral("frmPoliticaS"), QStringLiteral("Politica de Segurança"), QStyle::SP_MessageBoxWarning,
                   {QStringLiteral("Geral"), QStringLiteral("Grupos e utilizadores neste politica")})
{
    // The base constructor is given no parent, so it is set here. The Qt::Window flag keeps this a
    // window of its own; without it the editor would be embedded in the parent.
    if (parent)
        setParent(parent, Qt::Window);
    auto* form = new QFormLayout(Frame1);
    FXDescrit = new QLineEdit(Frame1);
    FXDescrit->setObjectName(QStringLiteral("FXDescrit"));
    FXDescrit->setReadOnly(true);
    modControls::SetButtonFace(FXDescrit, true);
    FXDescrit2 = new QLineEdit(Frame1);
    FXDescrit2->setObjectName(QStringLiteral("FXDescrit2"));
    FXCode = new QLineEdit(Frame1);
    FXCode->setObjectName(QStringLiteral("FXCode"));
    FXCode->setReadOnly(true);
    modControls::SetButtonFace(FXCode, true);
    form->addRow(QStringLiteral("Nome da Politica:"), FXDescrit);
    form->addRow(QStringLiteral("Descrição:"), FXDescrit2);
    form->addRow(QStringLiteral("Código Sistema:"), FXCode);
    auto* holders = new QVBoxLayout(Frame2);
    holders->addWidget(new QLabel(QStringLiteral("Grupos e Utilizadores incluídos nesta politica de Segurança:"), Frame2));
    // Each pair is a key and a caption. The keys are the strings toolbar compares, so a key
    // renamed here must be renamed there too.
    Toolbar2 = NewToolbar(Frame2, QStringLiteral("Toolbar2"),
                          {{QStringLiteral("AdicionarUser"), QStringLiteral(" Adicionar Utilizador")},
                           {QStringLiteral("AdicionarGrupo"), QStringLiteral(" Adicionar Grupo    ")},
                           {QStringLiteral("Remover"), QStringLiteral("Remover                ")}},
                          [this](const QString& key) { toolbar(key); });
    holders->addWidget(Toolbar2);
    ListView1 = NewList(Frame2, QStringLiteral("Utilizadores"));
    holders->addWidget(ListView1);
}

void FrmPoliticaS::load()
{
    qv::db::RecordsetPtr rs = Reads::Policy(Data::SqlServer(), Permission_ID);
    if (!rs) {
        ReportFailure(Module, QStringLiteral("Form_Load"), Data::SqlServer().LastErrorText());
        return;
    }
    // With no record for Permission_ID the fields keep their contents, and the list is filled from
    // whatever m_usersGroups already holds.
    if (!rs->EOF_()) {
        FXDescrit->setText(qv::TextOrEmpty(rs->Value(QStringLiteral("descrit"))));
        FXDescrit2->setText(qv::TextOrEmpty(rs->Value(QStringLiteral("descrit2"))));
        FXCode->setText(qv::TextOrEmpty(rs->Value(QStringLiteral("code"))));
        m_usersGroups = qv::TextOrEmpty(rs->Value(QStringLiteral("users_groups")));
    }
    Fill_Users_Groups();
}

// Rebuilds the rows from m_usersGroups, not from the database. Additions and removals that have
// not been saved are lost when this is called.
void FrmPoliticaS::Fill_Users_Groups()
{
    ListView1->clear();
    for (const QString& entry : Policies::Entries(m_usersGroups)) {
        // ok separates the two empty results: still true, the entry has no holder and gets no row;
        // false, the lookup failed and the filling stops there. As save builds the text from rows,
        // an entry without a row is left out of the next one.
        bool ok = true;
        if (const std::optional<Holder> h = Policies::FindHolder(Data::SqlServer(), entry, &ok))
            addHolder(ListView1, *h);
        if (!ok) {
            ReportFailure(Module, QStringLiteral("Fill_Users_Groups"), Data::SqlServer().LastErrorText());
            return;
        }
    }
}

void FrmPoliticaS::toolbar(const QString& key)
{
    if (key == QLatin1String("AdicionarUser") || key == QLatin1String("AdicionarGrupo")) {
        // One branch serves both buttons; users picks the dialog's mode and, further down, the
        // kind of code that is accepted.
        const bool users = key == QLatin1String("AdicionarUser");
        QString error;
        const QStringList picked = PickCodes(users, &error);
        if (!error.isEmpty()) {
            ReportFailure(Module, QStringLiteral("Toolbar2_ButtonClick"), error);
            return;
        }
        Busy busy;
        for (const QString& entry : picked) {
            // A picked entry has one character in front of the code. Whatever that character is,
            // "x&0005" gives "&0005", which counts as a user, and "x$0001" gives "$0001", which
            // counts as a group.
            const QString code = entry.mid(1);
            // The picker's member decides the kind: a users' pick adds users only, a groups' pick groups only.
            if (code.startsWith(QLatin1Char('&')) != users)
                continue;
            bool ok = true;
            const std::optional<Holder> h = Policies::FindHolder(Data::SqlServer(), code, &ok);
            if (!ok) {
                ReportFailure(Module, QStringLiteral("Toolbar2_ButtonClick"), Data::SqlServer().LastErrorText());
                return;
            }
            // The row key prevents duplicates, both against rows already listed and within the
            // same pick, because each new row is in the list before the next entry is tested.
            if (h && !FindRow(ListView1, h->key))
                addHolder(ListView1, *h);
        }
    } else if (key == QLatin1String("Remover")) {
        QTreeWidgetItem* item = ListView1->currentItem();
        if (ListView1->topLevelItemCount() == 0 || !item)
            return;
        // Row keys put "#" before the code, so this is group "$0001". The test must come before
        // the delete below, which takes the row out of the list at once.
        if (RowKey(item) == QLatin1String("#$0001")) {
            qv::MsgBox(QStringLiteral("Não pode remover o Grupo de Administradores desta politica de Segurança."), qv::Mb::Information,
                       windowTitle());
            return;
        }
        delete item;
    }
}

void FrmPoliticaS::save()
{
    // A refusal returns before the list is touched, so the user's edits stay in the window.
    if (!HoldsPolicy(QStringLiteral("#0002"), QStringLiteral("Não tem permissões para alterar as políticas de segurança, contacte o "
                                                              "administrador do sistema para que este lhe estabeleça as permissões "
                                                              "necessárias.")))
        return;
    // Declared outside the block because Finish needs it, while busy is destroyed at the end of
    // the block, before Finish runs.
    Result r;
    {
        Busy busy;
        QList<Holder> rows;
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = ListView1->topLevelItem(i);
            rows.append({RowKey(it), it->text(0), RowIcon(it), QString()});
        }
        // The rows are used again after this call, which has put them in order; the list is
        // refilled from them so that it shows the order being saved. This happens before the
        // write, so the list is re-sorted even when saving fails.
        m_usersGroups = Policies::SortAndJoin(rows);
        ListView1->clear();
        for (const Holder& h : rows)
            addHolder(ListView1, h);
        // Only the description and the holders are passed on. The name and the code are read-only
        // in the window and are not written.
        r = Policies::Save(Data::SqlServer(), Permission_ID, FXDescrit2->text(), m_usersGroups);
    }
    Finish(r, QString());
}

} // namespace qv::security
