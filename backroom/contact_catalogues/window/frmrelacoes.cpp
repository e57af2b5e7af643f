/*
 * Edits one relation type in a dialog that loads itself on first show and stays open until a save
 * succeeds. The opener sets the console and the id before showing it; the first show event then
 * reads the row into the boxes. OK sends the boxes back through SaveRelationType, keeps the
 * resulting key in m_id and passes it to the console's list filler.
 */
#include "frmrelacoes.h"
#include "consolecallback.h"
#include "contactconsole.h"
#include "dataenv.h"
#include "editorsupport.h"
#include "faultlog.h"
#include "lawcatalogues.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qv::contactcat {

namespace {
const QString kForm = QStringLiteral("frmRelacoes");
}

frmRelacoes::frmRelacoes(QWidget* parent) : QDialog(parent)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Tipo de Relação entre Contactos"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    const char* captions[] = {"Relação entre Singulares / Singulares", "Relação entre Institucionais / Institucionais",
                              "Relação entre Singulares / Institucionais"};
    auto* g = new QGridLayout(this);
    qv::catalogs::AddField(g, 0, QStringLiteral("Tipo de Relação:"), m_text, 2);
    // The index ties caption, object name and grid row together: i = 0 gives FXCheck1 in row 1.
    // Form_Load and Command1_Click rely on the same order, so a new caption order must be followed
    // there too.
    for (int i = 0; i < 3; ++i) {
        m_checks[i] = new QCheckBox(QString::fromUtf8(captions[i]), this);
        m_checks[i]->setObjectName(QStringLiteral("FXCheck%1").arg(i + 1));
        g->addWidget(m_checks[i], i + 1, 1, 1, 2);
    }
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    g->addWidget(ok, 4, 1);
    g->addWidget(cancel, 4, 2);
    connect(ok, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // Its size is fixed before the window exists: the window system keeps the size it is created with.
    g->setSizeConstraint(QLayout::SetFixedSize);
    g->activate();
}

void frmRelacoes::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Show events come again whenever a hidden dialog is shown, and a second load would overwrite
    // what the user has typed.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

void frmRelacoes::Form_Load()
{
    bool ok = true;
    const std::optional<RelationType> t = LoadRelationType(Data::SqlServer(), m_id, &ok);
    if (!ok)
        qv::ReportErrorText(kForm, QStringLiteral("Form_Load"), Data::SqlServer().LastErrorText());
    // No row leaves the boxes as the constructor made them, blank and unticked.
    if (!t)
        return;
    m_text->setText(t->descrit);
    m_checks[0]->setChecked(t->singulares);
    m_checks[1]->setChecked(t->institucionais);
    m_checks[2]->setChecked(t->mistas);
}

void frmRelacoes::Command1_Click()
{
    const RelationType t{m_text->text(), m_checks[0]->isChecked(), m_checks[1]->isChecked(), m_checks[2]->isChecked()};
    // Taken before the save, because m_id receives the new key below and would no longer tell an
    // insert from an update.
    const bool isNew = m_id == 0;
    const Outcome o = SaveRelationType(Data::SqlServer(), m_id, t);
    // Returning without accept() keeps the dialog open with the input intact for another try.
    if (!o.done()) {
        qv::TellOutcome(o, kForm, QStringLiteral("Command1_Click"), windowTitle(), this);
        return;
    }
    m_id = qint32(o.id);
    // A new type with key 12 calls the filler with 0 and then with 12; an edit of type 12 calls it
    // with 12 alone.
    if (isNew)
        CallIfShown(m_main, RelationTypesNode(), QStringLiteral("Fill_Relacoes"), {0});
    CallIfShown(m_main, RelationTypesNode(), QStringLiteral("Fill_Relacoes"), {m_id});
    accept();
}

} // namespace qv::contactcat
