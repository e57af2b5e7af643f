#pragma once
/** @file frmInicial ("Associado"): the member record window of the members library. One per open or new call
 *  of QvMembership.General; five tabs ("Identificação", "Outras Informações", "Permissões", "Arquivo
 *  Documental", "Quotizações") loaded every time they are shown, moves over the caller's own record set (the
 *  user's right to open checked on each member shown), a save per tab in one transaction on the library's
 *  connection, removal, and the call back of its opener when it closes. Controls are placed from the
 *  layout model (MemberLayout, twips) and keep their given objectNames.
 *
 *  Values that code puts into the controls (loading, Novo, the header) never write to the database or ask
 *  anything: "Associado Activo", the labour situation list and the modality ticks act on the user's input
 *  alone; loaders raise inFill and clear the change flag afterwards. */
#include "contactboxes.h"
#include "memberdefs.h"
#include "memberlayout.h"
#include "memberstore.h"
#include "recordset.h"
#include <QPointer>
#include <QSet>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QScrollArea;
class QStatusBar;
class QTabBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class frmMainChilds;

namespace qv::membership {

class frmInicial : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool prpAlteracoes READ prpAlteracoes WRITE setPrpAlteracoes)
    Q_PROPERTY(qint32 Contacto_ID MEMBER Contacto_ID)
    Q_PROPERTY(bool prpEventos MEMBER prpEventos)
    Q_PROPERTY(int MousePointer READ mousePointer WRITE setMousePointer)
    Q_PROPERTY(QString Site_Username MEMBER Site_Username)
    Q_PROPERTY(QString Site_Password MEMBER Site_Password)
public:
    explicit frmInicial(QWidget* parent = nullptr);
    ~frmInicial() override;

    // ---- form state ----
    qint32 Contacto_ID = 0;
    qv::db::RecordsetPtr RsNavi;
    QPointer<QObject> MainClass;
    QPointer<QObject> CallBackClass;
    qint32 clCurrentIndex = 0, clCurrentObject = 0, clLast_Related_ID = 0;
    frmMainChilds* frmParent = nullptr;
    QString NewTelefone;
    bool isNew = false;
    bool inPro = false;
    bool prpEventos = false;
    QString Site_Username, Site_Password;
    qint32 Frame_Selected = 0;
    bool isSingular = true;
    bool inFill = false;
    qint32 NoDiverso2_Kind = 4;
    QPointer<QObject> NotifyPopup;

    bool prpAlteracoes() const;
    void setPrpAlteracoes(bool value);

    // ---- loading ----
    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void PreencherCampos(qint32 index);
    Q_INVOKABLE void Fill_Associados();
    Q_INVOKABLE void Fill_Eventos(qint32 eventoId);
    Q_INVOKABLE void Fill_Descrit();
    Q_INVOKABLE void Fill_Modified();
    Q_INVOKABLE void Fill_Quotas(qint32& quotaId);

    // ---- the quota tab (frminicial_quotas.cpp) ----
    Q_INVOKABLE void Toolbar2_ButtonClick(const QString& key);
    Q_INVOKABLE void QuotaAbrir();
    Q_INVOKABLE void QuotaRemover();
    /** The modality dialog for the selected modality (double click on the list). */
    Q_INVOKABLE void mnModalidadesPropriedades_Click();
    /** 11 shows the hourglass, 0 the default pointer. */
    int mousePointer() const { return m_pointer; }
    void setMousePointer(int p);

    // ---- saving ----
    /** The save of tab index: True when written (tabs 4 and 5: nothing to write; tab 3 refused: True). */
    Q_INVOKABLE bool GravarCampos(qint32 index);
    Q_INVOKABLE bool AdicionarCampos() { return false; }
    /** The save question: 0 nothing to save, 6 saved, 7 not saved, 2 Cancel (or a save that failed). */
    Q_INVOKABLE int AskForSavings();
    int AskForSavings(qint32 frame);
    Q_INVOKABLE bool AddUserToGroup(qint32& pContacto_ID, QString& strGroup);

    // ---- commands ----
    Q_INVOKABLE bool Novo();
    Q_INVOKABLE void TabStrip1_Click();
    Q_INVOKABLE void Toolbar1_ButtonClick(const QString& key);
    Q_INVOKABLE void Command6_Click(); ///< first
    Q_INVOKABLE void Command5_Click(); ///< previous
    Q_INVOKABLE void Command4_Click(); ///< next
    Q_INVOKABLE void Command3_Click(); ///< last
    Q_INVOKABLE void mnRemover_Click();
    /** The health-plan card written to path ("" gives <desktop>/QV Reports/CartaoSaude.doc, written back);
     *  the path written, "" when nothing was made (told or reported). */
    Q_INVOKABLE QString DoReport(QString& path);
    Q_INVOKABLE void mnImprimirCartaoPlanoSaude_Click();
    /** The member card in the modal preview, without and with "(Segunda Via)". */
    Q_INVOKABLE void mnImprimirCartaoAssociado_Click();
    Q_INVOKABLE void mnImprimirCartaoAssociado2_Click();
    bool Apagar_Contacto(qint32 contactId, bool ficInactivos, int response = 0);
    Q_INVOKABLE void mnFicheiro_Click();
    Q_INVOKABLE void mnNovo_Click();
    Q_INVOKABLE void mnSite_Click();
    Q_INVOKABLE void mnRendimentos_Click();
    Q_INVOKABLE void mnConverterInstitucional_Click();
    Q_INVOKABLE void mnConverterSingular_Click();
    Q_INVOKABLE void FXMutualidade_ButtonClick();
    Q_INVOKABLE void FXSituacao_Laboral_ButtonClick();
    /** The user's choice in the labour situation list. */
    Q_INVOKABLE void FXSituacao_Laboral_ID_Click();
    /** The user's tick or untick of "Associado Activo" (the box already shows the new state). */
    Q_INVOKABLE void FXActivo_Click();
    /** The user's tick or untick of a modality (the item already shows the new state). */
    void ListView2_ItemCheck(QTreeWidgetItem* item);
    Q_INVOKABLE void RemoteKey(QVariant& ID, QVariant& Flag);
    Q_INVOKABLE void RemoteKey(QVariant& ID);
    Q_INVOKABLE void RetornoQVNotify(qint32 Retorno, const QString& ProcedureCode);
    Q_INVOKABLE void Resize_Frame(qint32 index, qint32 W_Size, qint32 H_Size);

    // ---- what hosts and tests reach ----
    MemberLayout& layout() { return m_layout; }
    const qv::contacts::ContactBoxes& boxes() const { return m_boxes; }
    QWidget* control(const QString& name) const;
    QAction* action(const QString& name) const;
    QTabBar* tabBar() const { return m_tabBar; }
    QTreeWidget* modalities() const { return m_listView2; }
    QTreeWidget* quotaList() const { return m_listView1; }
    QStatusBar* statusBar() const { return m_status; }
    /** The tab the tab strip shows (1-5). */
    int selectedTab() const;
    /** Selects tab k as the user's click does (the tab switch runs). */
    void selectTab(int k);

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // build (frminicial_build.cpp)
    void buildControls();
    void buildMenus();
    void buildToolbar();
    void wire();
    void createFileCabinet();
    void applyGeometry(const QStringList& names);
    void applyAllGeometry();
    void formResize();
    void roomForBoxes();
    void place();
    // tab loading (frminicial_tabs.cpp)
    void loadTab1();
    void loadTab3();
    void applyDefs(const DefsEffects& e);
    void clearMemberFields(bool equipment);
    void loadMemberRow(const qv::db::Recordset& row);
    void quotaRange();
    /** Sets a value of the archive control: its property where it has one, else its one-argument setter. */
    void setCabinet(const char* name, const QVariant& value);
    void showFrame(int k);
    void setModalityColours(QTreeWidgetItem* item, bool active);
    // saving (frminicial_save.cpp)
    bool saveTab1();
    bool saveTab2();
    bool saveTab3();
    /** The save question; *saveFailed tells a "Sim" whose save was refused or failed from a Cancel. */
    int askForSavings(qint32 frame, bool* saveFailed);
    MemberFields fieldsToWrite() const;
    QVector<Modality> modalityRows() const;
    void setBusy(bool busy);
    bool errorPath(const QString& procedure, int number, const QString& description);
    void printMemberCard(bool secondCopy, const QString& procedure);
    // the quota tab (frminicial_quotas.cpp)
    void wireQuotaTab();
    void quotaRow(QTreeWidgetItem* item, const qv::db::Recordset& rs);
    void openQuota(qint32 quotaId);
    // events (frminicial_events.cpp)
    void moveRecord(int how);
    bool rightToShow(qint32 id);
    void callBack();
    void deleteKey(QObject* control);
    void personName(const QString& nome, const QString& apelido, const QString& titulo);
    void orgName(const QString& name);
    void openRelated(qint32 id);
    void notifyPending();
    void report(const QString& procedure, int number, const QString& description) const;
    void withFill(const std::function<void()>& f);

    qv::db::Connection& m_c;
    MemberLayout m_layout;
    qv::contacts::ContactBoxes m_boxes;
    bool m_changed = false;
    bool m_novoSelecting = false;
    bool m_fillingEvents = false;
    bool m_permInactive = false;
    bool m_closing = false;
    int m_pointer = 0;
    QString m_noDiverso2Default;
    QWidget* m_client = nullptr;
    QScrollArea* m_scroll = nullptr;
    bool m_growing = false;
    QSet<QWidget*> m_fixedBoxes;
    QMenuBar* m_menuBar = nullptr;
    QToolBar* m_toolbar = nullptr;
    QTabBar* m_tabBar = nullptr;
    QStatusBar* m_status = nullptr;
    QTreeWidget* m_listView2 = nullptr;
    QTreeWidget* m_listView1 = nullptr;
    QObject* m_cabinet = nullptr;
    QHash<QString, QWidget*> m_controls;
    QHash<QString, QAction*> m_actions;
};

} // namespace qv::membership
