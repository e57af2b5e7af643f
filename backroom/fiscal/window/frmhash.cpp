/*
 * Offers the document types in a list and, once the user agrees, rebuilds the signatures of the
 * chosen type's series. The constructor fills the list through Form_Load, with the type id kept
 * behind each text. Command2_Click then goes through confirmation, warehouse setting and rebuild
 * in that order, and either of the first two can end it before RebuildSeries is reached.
 */
#include "frmhash.h"
#include "dataenv.h"
#include "faultlog.h"
#include "fiscalsettings.h"
#include "modcontrolfill.h"
#include "prompter.h"
#include "signer.h"
#include "signingchain.h"
#include "fiscalpickers.h"
#include "telloutcome.h"
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::fiscal {

frmHash::frmHash(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHash"));
    setWindowTitle(QStringLiteral("Reconstruir Assinaturas Hash"));
    // Closing deletes the window, so a pointer kept by the opener ends with Command1_Click.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* lay = new QVBoxLayout(this);
    auto* banner = new QLabel(QStringLiteral("Reconstruir Assinaturas Hash nos documentos"), this);
    banner->setObjectName(QStringLiteral("Label1"));
    auto* prompt = new QLabel(QStringLiteral("Escolha o tipo de documento onde pretende reconstuir as chaves Hash:"), this);
    prompt->setObjectName(QStringLiteral("Label2"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("Command2"));
    m_cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("Command1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    lay->addWidget(banner);
    lay->addWidget(prompt);
    lay->addWidget(m_list);
    lay->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &frmHash::Command2_Click);
    connect(m_cancel, &QPushButton::clicked, this, &frmHash::Command1_Click);
    // Needs m_list, so it follows the layout.
    Form_Load();
}

void frmHash::Form_Load()
{
    // The texts come from descrit and the ids from tipo_doc_id; Command2_Click reads the id back
    // from Qt::UserRole.
    modControlFill::ControlFill(Data::SqlServer(), m_list,
                                PickerSql(FiscalPick::WeightedDocumentTypes),
                                QStringLiteral("descrit"), QStringLiteral("tipo_doc_id"));
}

void frmHash::Command2_Click()
{
    QListWidgetItem* item = m_list->currentItem();
    const QString text = item ? item->text() : QString();
    // Any answer but Yes leaves here, before a document is touched.
    if (qv::prompter().MsgBox(QStringLiteral("Deseja reconstruir as Assinaturas HASH em todos os documentos do tipo '")
                                  + text + QStringLiteral("'?"),
                              qv::Mb::YesNo | qv::Mb::Question, windowTitle())
        != qv::Mb::Yes)
        return;
    // The setting is optional and is dereferenced further down, so this check has to stay ahead of
    // the rebuild.
    const auto armazem = WarehouseSetting();
    if (!armazem) {
        qv::prompter().MsgBox(kNoWarehouse, qv::Mb::Information, kAppTitle);
        return;
    }
    const int tipo = item ? item->data(Qt::UserRole).toInt() : 0;
    // Both buttons are off for the length of the rebuild and come back before the outcome is told,
    // so the window can be used again whether it succeeded or not.
    m_ok->setEnabled(false);
    m_cancel->setEnabled(false);
    const RebuildResult r = RebuildSeries(Data::SqlServer(), *armazem, tipo, SigningKeyText());
    m_ok->setEnabled(true);
    m_cancel->setEnabled(true);
    if (qv::TellOutcome(r, QStringLiteral("frmHash"), QStringLiteral("Command2_Click"), kAppTitle))
        qv::prompter().MsgBox(r.message, qv::Mb::Information, kAppTitle);
}

} // namespace qv::fiscal
