/*
 * Lets the user pick a personalised letter or e-mail for one member and choose on a toolbar what
 * happens to it. A click goes through Toolbar2_ButtonClick, which passes the button's position to
 * Imprimir_Mailings or Imprimir_Emails according to the checked radio button. Both get a fresh
 * back office from backOffice and hand it Related_ID with the view name in kView. Related_ID has
 * to be set before a click, and ObjMain too if the archive tab of the owner window is to be
 * refreshed.
 */
#include "frmimpressoes.h"
#include "settingskey.h"
#include "components.h"
#include "compose.h"
#include "connection.h"
#include "fundui.h"
#include "ibackroomgeneral.h"
#include "membershiplibrary.h"
#include "modcomdlg.h"
#include "printoutputs.h"
#include "prompter.h"
#include "shell.h"
#include "windowplace.h"
#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace qv::membership::fund {

namespace {

const QString kView = QStringLiteral("vwAssociados_Completos");

} // namespace

frmImpressoes::frmImpressoes(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmImpressoes"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Impressões"));
    // Centred over its owner, or on the screen when it has none (as the member window opens it).
    if (!parent)
        qv::ui::SetPlace(this, qv::ui::Place::CentreOnScreen);
    auto* lay = new QVBoxLayout(this);
    lay->setSizeConstraint(QLayout::SetFixedSize); // a fixed border: the dialog keeps its size
    auto* band = new QFrame(this);
    band->setFixedHeight(40);
    band->setStyleSheet(QStringLiteral("background: palette(base);"));
    lay->addWidget(band);
    auto* heading = new QLabel(QStringLiteral("Relatórios disponíveis:"), this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    lay->addWidget(heading);
    m_option3 = new QRadioButton(QStringLiteral("Construir um documento personalizado"), this);
    m_option3->setObjectName(QStringLiteral("Option3"));
    m_option3->setChecked(true);
    m_option4 = new QRadioButton(QStringLiteral("Enviar email personalizado"), this);
    m_option4->setObjectName(QStringLiteral("Option4"));
    lay->addWidget(m_option3);
    lay->addWidget(m_option4);
    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("Toolbar2"));
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The position in this table is the number the rest of the class works with, counted from 1,
    // and the two null rows are separators that take up a number too: btEmail is the fourth row
    // and so 4, btCancelar the eighth and so 8. Moving or adding a row means changing the loop
    // limit, the case labels in Imprimir_Mailings and the tests for 4, 5 and 8.
    const struct {
        const char* key;
        const char* caption;
        const char* tip;
    } buttons[] = {{"btImpressora", "Impressora", "Imprimir"}, {"btVisualizar", "Visualizar", "Visualizar"}, {nullptr, nullptr, nullptr},
                   {"btEmail", "Email", "Enviar por email"},   {"btFicheiro", "Ficheiro", "Gravar para um ficheiro"},
                   {"btAnexar", "Anexar", "Anexar documento ao contacto"}, {nullptr, nullptr, nullptr}, {"btCancelar", "Cancelar", ""}};
    for (int i = 0; i < 8; ++i) {
        QAction* a = buttons[i].key ? m_bar->addAction(QString::fromUtf8(buttons[i].caption)) : m_bar->addSeparator();
        if (buttons[i].key) {
            a->setObjectName(QLatin1String(buttons[i].key));
            a->setToolTip(QString::fromUtf8(buttons[i].tip));
            connect(a, &QAction::triggered, this, [this, i] { Toolbar2_ButtonClick(i + 1); });
        }
        // Separators are stored as well, otherwise button and Option4_Click would land on the
        // wrong action after the first gap.
        m_buttons << a;
    }
    lay->addWidget(m_bar);
    connect(m_option3, &QRadioButton::clicked, this, &frmImpressoes::Option3_Click);
    connect(m_option4, &QRadioButton::clicked, this, &frmImpressoes::Option4_Click);
}

QAction* frmImpressoes::button(int index) const
{
    return index >= 1 && index <= m_buttons.size() ? m_buttons[index - 1] : nullptr;
}

void frmImpressoes::Option3_Click()
{
    for (QAction* a : m_buttons)
        a->setEnabled(true);
}

void frmImpressoes::Option4_Click()
{
    // Leaves only 4 (Email) and the last entry (Cancelar, 8) usable, because Imprimir_Emails does
    // the same whichever button was pressed.
    for (int i = 1; i <= m_buttons.size(); ++i)
        m_buttons[i - 1]->setEnabled(i == 4 || i == m_buttons.size());
}

void frmImpressoes::keyReleaseEvent(QKeyEvent* e)
{
    // A plain QWidget, unlike QDialog, does not close on Escape by itself.
    if (e->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyReleaseEvent(e);
}

void frmImpressoes::Toolbar2_ButtonClick(int index)
{
    if (index == 8) {
        close();
        return;
    }
    if (m_option3->isChecked())
        Imprimir_Mailings(index);
    else
        Imprimir_Emails(index);
    // Reached also when the action failed or the user cancelled the file dialog. WA_DeleteOnClose
    // deletes the object later from the event loop, so returning through this method is still
    // valid.
    close();
}

// On success general points into the object that the returned unique_ptr owns, so the caller must
// keep that pointer alive for as long as it uses general. On failure both are null and the error
// has already been reported under the caller's procedure name.
std::unique_ptr<QObject> frmImpressoes::backOffice(const QString& procedure, qv::IBackroomGeneral** general)
{
    qv::ComponentError e;
    std::unique_ptr<QObject> bo(qv::Components::CreateObject(QStringLiteral("QvBackroom.General"), &e));
    *general = bo ? qobject_cast<qv::IBackroomGeneral*>(bo.get()) : nullptr;
    // Two failures end here: the component could not be created, where bo is null and e describes
    // why, or it was created but lacks the interface, which gets a message of its own.
    if (!*general) {
        Report(objectName(), procedure,
               bo ? QStringLiteral("QvBackroom.General does not support the interface %1").arg(QLatin1String(QvIBackroomGeneral_iid))
                  : e.description);
        return nullptr;
    }
    const MembershipLibrary& lib = MembershipLibrary::instance();
    QString user = lib.CurrentUser, password = lib.CurrentPassword;
    (*general)->Login(user, password);
    return bo;
}

// Refills the file cabinet in the owner window, found by object name, but only while the
// ArquivoDocumental tab is the current one. With no owner, another tab in front or no cabinet it
// does nothing.
void frmImpressoes::refreshArchive()
{
    if (!ObjMain)
        return;
    auto* tabs = ObjMain->findChild<QTabBar*>(QStringLiteral("TabStrip1_Tabs"));
    if (!tabs || tabs->currentIndex() < 0 || tabs->tabData(tabs->currentIndex()).toString() != QLatin1String("ArquivoDocumental"))
        return;
    QObject* cabinet = ObjMain->findChild<QObject*>(QStringLiteral("ucQvFileCabinet1"));
    if (!cabinet)
        return;
    cabinet->setProperty("DataServer", QVariant::fromValue<QObject*>(&Db()));
    cabinet->setProperty("HasRoot", false);
    cabinet->setProperty("Username", MembershipLibrary::instance().CurrentUser);
    cabinet->setProperty("FND_KEY", QString(qv::MainSettingsSection));
    // The contact comes from the owner window's own property and not from Related_ID, so the
    // cabinet stays on the contact that window shows.
    QVariantList fill{ObjMain->property("Contacto_ID")};
    qv::CallByName(cabinet, QStringLiteral("Fill"), fill);
}

void frmImpressoes::Imprimir_Mailings(qint32 index)
{
    QString target;
    // The file name is asked for first, so a cancelled dialog ends the action before a letter is
    // made.
    if (index == 5) {
        QString folder = qv::ProgramDir();
        target = modComDlg::SaveFileName(folder, QStringLiteral("Mailing Personalizado"), QString(), QStringLiteral("doc"));
        if (target.isEmpty())
            return;
        target = FicheiroTarget(target);
    }
    qv::IBackroomGeneral* general = nullptr;
    const std::unique_ptr<QObject> bo = backOffice(QStringLiteral("Imprimir_Mailings"), &general);
    if (!bo)
        return;
    qint32 id = Related_ID;
    QString view = kView;
    const QString doc = general->Mailing_Personalizado(id, view);
    if (doc.isEmpty())
        return;
    // 3 and 7 are separators and 8 is handled earlier, so the toolbar brings only 1, 2, 4, 5 and 6
    // here.
    switch (index) {
    case 1:
        qv::prompter().ShellExecute(doc, QStringLiteral("print"));
        break;
    case 2:
        qv::OpenDocument(doc);
        break;
    case 4: {
        QString error;
        qv::mail::Message m;
        m.to = DefaultEmail(Db(), Related_ID, &error);
        const QString signature = UserSignature(Db(), MembershipLibrary::instance().CurrentUser, &error);
        if (!error.isEmpty()) {
            Report(objectName(), QStringLiteral("Imprimir_Mailings"), error);
            return;
        }
        m.subject = QStringLiteral("Informação sobre Recibos");
        m.text = EmailBody(signature, WebAddress());
        m.attachments << doc;
        m.returnReceipt = true;
        qv::mail::Compose(m); // the user's cancel or a failed send ends the action silently
        break;
    }
    case 5: {
        const QString error = CopyReplacing(doc, target);
        if (!error.isEmpty()) {
            Report(objectName(), QStringLiteral("Imprimir_Mailings"), error);
            return;
        }
        qv::OpenDocument(target);
        break;
    }
    case 6: {
        QString failure;
        const QString stored = ImportarFicheiro(Db(), doc, Related_ID, MembershipLibrary::instance().CurrentUser,
                                                QString(qv::MainSettingsSection), &failure);
        // The failure text and the stored path are tested separately: a failed import with no path
        // shows the report and then the message box, while a returned path is opened even if
        // failure holds a text.
        if (!failure.isEmpty())
            Report(objectName(), QStringLiteral("ImportarFicheiro"), failure);
        if (!stored.isEmpty()) {
            qv::MsgBox(QStringLiteral("O documento foi guardado com sucesso no arquivo documental.\n\r\n\rPara ver os documentos deste "
                                      "contacto abra o separador 'Arquivo Documental'."),
                       qv::Mb::OkOnly | qv::Mb::Information, QStringLiteral("Arquivo Documental"));
            qv::OpenDocument(stored, QStringLiteral("Arquivo Documental"));
        } else {
            qv::MsgBox(QStringLiteral("Não foi possível guardar o ficheiro no arquivo documental do contacto."),
                       qv::Mb::OkOnly | qv::Mb::Critical, QStringLiteral("Arquivo Documental"));
        }
        refreshArchive();
        break;
    }
    default:
        break;
    }
}

void frmImpressoes::Imprimir_Emails(qint32 index)
{
    // Apart from Cancelar, the Email button is the only one Option4_Click leaves enabled, so index
    // carries no choice.
    Q_UNUSED(index);
    qv::IBackroomGeneral* general = nullptr;
    const std::unique_ptr<QObject> bo = backOffice(QStringLiteral("Imprimir_Emails"), &general);
    if (!bo)
        return;
    qint32 id = Related_ID;
    QString view = kView;
    general->Email_Personalizado(id, view);
}

} // namespace qv::membership::fund
