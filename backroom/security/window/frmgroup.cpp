/*
 * Edits one user group: its name and description on the first tab, its members on the second. The
 * caller sets Group_ID, IsNew and Painel before the first show, because load reads them then.
 * Adding and removing members changes only ListView1; the database is written when save passes the
 * fields, and for an existing group the whole list, to Groups. The result goes through Finish,
 * which hides the window or keeps it open for another try.
 */
#include "frmgroup.h"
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
const QString Module = QStringLiteral("frmGroup");

} // namespace

FrmGroup::FrmGroup(QWidget* parent)
    : EditorWindow(QStringLiteral("frmGroup"), QStringLiteral("Grupo de Utilizadores"), QStyle::SP_DirHomeIcon,
                   {QStringLiteral("Geral"), QStringLiteral("Membros deste grupo ...")})
{
    // The base class builds the window without a parent. Qt::Window has to be repeated here, or
    // setParent would embed the editor in its parent instead of keeping it a separate window.
    if (parent)
        setParent(parent, Qt::Window);
    auto* form = new QFormLayout(Frame1);
    FXDescrit = new QLineEdit(Frame1);
    FXDescrit->setObjectName(QStringLiteral("FXDescrit"));
    FXDescrit2 = new QLineEdit(Frame1);
    FXDescrit2->setObjectName(QStringLiteral("FXDescrit2"));
    FXCode = new QLineEdit(Frame1);
    FXCode->setObjectName(QStringLiteral("FXCode"));
    FXCode->setReadOnly(true);
    form->addRow(QStringLiteral("Nome do Grupo:"), FXDescrit);
    form->addRow(QStringLiteral("Descrição:"), FXDescrit2);
    form->addRow(QStringLiteral("Código Sistema:"), FXCode);
    form->addRow(QString(), new QLabel(QStringLiteral("(Este código é definido pelo sistema automáticamente)"), Frame1));
    auto* members = new QVBoxLayout(Frame2);
    members->addWidget(new QLabel(QStringLiteral("Utilizadores que pertencem a este grupo:"), Frame2));
    // The first text of each pair is the key that toolbar compares, so the two places must change
    // together.
    Toolbar2 = NewToolbar(Frame2, QStringLiteral("Toolbar2"),
                          {{QStringLiteral("Adicionar"), QStringLiteral(" Adicionar Utilizador")},
                           {QStringLiteral("Remover"), QStringLiteral("Remover Utilizador")}},
                          [this](const QString& key) { toolbar(key); });
    members->addWidget(Toolbar2);
    ListView1 = NewList(Frame2, QStringLiteral("Utilizadores"));
    members->addWidget(ListView1);
}

void FrmGroup::load()
{
    if (IsNew) {
        setWindowTitle(QStringLiteral("Novo Grupo de Utilizadores"));
        FXDescrit->clear();
        FXDescrit2->clear();
        FXCode->clear();
        // A group not yet created has no id to link members to, so the members tab goes. Tab 0
        // stays current, Painel is ignored and Fill_Users is not called.
        TabStrip1->removeTab(1);
        return;
    }
    qv::db::RecordsetPtr rs = Reads::Group(Data::SqlServer(), Group_ID);
    if (!rs) {
        ReportFailure(Module, QStringLiteral("Form_Load"), Data::SqlServer().LastErrorText());
        return;
    }
    // When no group has this id, the fields stay empty and the caption keeps its default, but the
    // member list is still read.
    if (!rs->EOF_()) {
        FXDescrit->setText(qv::TextOrEmpty(rs->Value(QStringLiteral("descrit"))));
        FXDescrit2->setText(qv::TextOrEmpty(rs->Value(QStringLiteral("descrit2"))));
        FXCode->setText(qv::TextOrEmpty(rs->Value(QStringLiteral("code"))));
        modControls::SetButtonFace(FXCode, !FXCode->text().isEmpty());
        setWindowTitle(QStringLiteral("Grupo: ") + FXDescrit->text());
    }
    Fill_Users();
    // Painel 1 stays on the first tab; any other value selects index 1, and the strip's signal
    // then swaps the frames.
    if (Painel != 1)
        TabStrip1->setCurrentIndex(1);
}

void FrmGroup::Fill_Users()
{
    // Emptied before the query, so a repeated call does not double the rows.
    ListView1->clear();
    qv::db::RecordsetPtr rs = Reads::GroupMembers(Data::SqlServer(), Group_ID);
    if (!rs) {
        ReportFailure(Module, QStringLiteral("Fill_Users"), Data::SqlServer().LastErrorText());
        return;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QVariant predef = rs->Value(QStringLiteral("predef"));
        // A missing predef counts as primary: Null gives icon 2, 1 gives icon 2, and only 0 gives
        // icon 1. The icon is all that remembers this, for the check on removal and for LinksOf on
        // saving.
        const bool primary = qv::IsEmptyOrNull(predef) || predef.toInt() != 0;
        AddRow(ListView1, QLatin1Char('#') + rs->Value(QStringLiteral("user_id")).toString(),
               UserRowText(rs->Value(QStringLiteral("descrit")), rs->Value(QStringLiteral("nome_union"))), primary ? 2 : 1);
    }
}

void FrmGroup::toolbar(const QString& key)
{
    if (key == QLatin1String("Adicionar")) {
        QString error;
        const QStringList picked = PickCodes(true, &error);
        if (!error.isEmpty()) {
            ReportFailure(Module, QStringLiteral("Toolbar2_ButtonClick"), error);
            return;
        }
        // Starts only after PickCodes has returned, so the picker itself keeps the normal pointer.
        Busy busy;
        for (const QString& entry : picked) {
            // Picked entries carry a leading "#", so "#&0001" is looked up as "&0001". If a lookup
            // fails, the rows added before it stay in the list.
            qv::db::RecordsetPtr rs = Reads::AccountByCode(Data::SqlServer(), entry.mid(1));
            if (!rs) {
                ReportFailure(Module, QStringLiteral("Toolbar2_ButtonClick"), Data::SqlServer().LastErrorText());
                return;
            }
            if (rs->EOF_())
                continue;
            const QString k = QLatin1Char('#') + rs->Value(QStringLiteral("user_id")).toString();
            // A user already listed keeps the existing row and its icon, so picking a primary
            // member again does not turn it into an ordinary one.
            if (FindRow(ListView1, k))
                continue;
            const QString login = qv::TextOrEmpty(rs->Value(QStringLiteral("descrit")));
            const QString name = qv::TextOrEmpty(rs->Value(QStringLiteral("nome_union")));
            // New members are ordinary links, icon 1. The row shows the login alone; the name goes
            // under a role of its own, and a blank stands in for either text when it is empty.
            AddRow(ListView1, k, login.isEmpty() ? QStringLiteral(" ") : login, 1)
                ->setData(0, Qt::UserRole + 3, name.isEmpty() ? QStringLiteral(" ") : name);
        }
    } else if (key == QLatin1String("Remover")) {
        QTreeWidgetItem* item = ListView1->currentItem();
        if (ListView1->topLevelItemCount() == 0 || !item)
            return;
        // Only ordinary links can be removed here; a primary one is refused with a message and the
        // row stays.
        if (RowIcon(item) != 1) {
            qv::MsgBox(QStringLiteral("Este utilizador tem este grupo definido como primário.\n\r\n\rPara remover este utilizador deste "
                                      "grupo deve faze-lo nas definições do próprio utilizador, para que o mesmo não fique sem grupo "
                                      "primário definido."),
                       qv::Mb::Information, QStringLiteral("Grupos de Utilizadores"));
            return;
        }
        // Deleting the item also takes it out of the list. The stored link lasts until save writes
        // the remaining rows.
        delete item;
    }
}

void FrmGroup::save()
{
    // Asked before anything is written; a refusal leaves the editor open with its fields as typed.
    if (!HoldsPolicy(QStringLiteral("#0001"), QStringLiteral("Não tem permissões para alterar as contas de utilizadores e de grupos, "
                                                              "contacte o administrador do sistema para que este lhe estabeleça as "
                                                              "permissões necessárias.")))
        return;
    Result r;
    {
        // The inner block ends the busy pointer before Finish can show a message.
        Busy busy;
        if (IsNew) {
            r = Groups::Create(Data::SqlServer(), FXDescrit->text(), FXDescrit2->text());
            if (!r.code.isEmpty())
                FXCode->setText(r.code);
        } else {
            // LinksOf sends every row still listed, primary marks included, not just the changes
            // made.
            r = Groups::Update(Data::SqlServer(), Group_ID, FXDescrit->text(), FXDescrit2->text(), LinksOf(ListView1));
        }
    }
    // Set before Finish hides the window, since the caller reads Group_ID once its wait ends.
    if (IsNew && r.done())
        Group_ID = qint32(r.id);
    // For a missing name the window is still open, so the cursor goes back to the field to be
    // filled.
    if (!Finish(r, Msg::NoMoreGroups) && r.message == Msg::GroupEmpty)
        FXDescrit->setFocus();
}

} // namespace qv::security
