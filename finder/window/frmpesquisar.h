#pragma once
/** @file `frmPesquisar`: the search window. A frameless window with its own skin: the field list and the
 *  criterion editors above, the restrictions list, the drawn column-header bar and the result list below,
 *  the sums in the bottom band. Commands come from the skin, the pop-up menus of `frmPesquisar_Menus` and
 *  the Ctrl shortcuts; all end in the public members below (callable by name). Geometry in twips on the
 *  design size of 17460 x 10275. */
#include "classpool.h"
#include "columnheaderbar.h"
#include "definition.h"
#include "isearchwindow.h"
#include "listreport.h"
#include "proportional.h"
#include "searchstate.h"
#include "skin.h"
#include "sums.h"
#include "twips.h"
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QPrinter;
class QTreeView;
class QTreeWidget;

namespace qv::db { class Connection; }

namespace qv::finder {

class Lista;
class frmPesquisar_Menus;

class frmPesquisar : public QWidget, public ISearchWindow {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 17460;
    static constexpr int DesignHeight = 10275;

    explicit frmPesquisar(QWidget* parent = nullptr);
    ~frmPesquisar() override;

    /** Registers this window as the library's search window (done once by a static initializer). */
    static void RegisterFactory();

    // ISearchWindow
    SearchState& state() override { return m_st; }
    QWidget* widget() override { return this; }
    ClassPool& classPool() override { return m_pool; }
    void SetPRegistryEntry(const QString& key) override;
    void SetPVerClass(const QString& className) override;
    void SetPHideMenus(const QVariant& value) override;
    void EnsureLoaded() override;
    void FillOptionCombos(bool clearFirst) override;
    Q_INVOKABLE void PRegistryEntry_FillOptions(bool smallWindow) override;
    Q_INVOKABLE void Listar(bool refresh, const QString& orderByCommand) override;
    Q_INVOKABLE void OpcoesPesquisa(bool visible) override;
    bool OptionsMenuChecked() const override;
    Q_INVOKABLE void ExpandirListagem(bool expand) override;
    Q_INVOKABLE void mnExpandirListagem_Click() override;
    QString TableText() const override;
    void SetTableText(const QString& name) override;
    void SetTableLocked(bool locked) override;
    void EnableClearRefresh(bool withLabels) override;
    int ListRowCount() const override;
    void ShowWindow(QWidget* owner) override;
    void RestoreIfMinimized() override;
    Q_INVOKABLE void Unload() override;
    Q_INVOKABLE void ShutDownAll() override;
    /** 1 plays the click sound (windowregion.h); any other value nothing. */
    Q_INVOKABLE void PlaySound(int which);

    // Public members called by name (menu holder, record forms, layout editors, the opener).
    Q_INVOKABLE void Command10_Click();
    Q_INVOKABLE void Command3_Click();
    Q_INVOKABLE void Command8_Click();
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Sair();
    Q_INVOKABLE void TParametros();
    Q_INVOKABLE void KeyEvents(int keyCode, int shift);
    Q_INVOKABLE void ListView1_DblClick();
    Q_INVOKABLE void ListView1_ColumnClick(int columnIndex);
    Q_INVOKABLE void AbrirRegisto();
    Q_INVOKABLE void RemoteKey(QVariant& ID, const QVariant& Flag = QVariant());
    Q_INVOKABLE void GroundZero(const QString& exceptObject);
    Q_INVOKABLE void FXLimpar_Click();
    Q_INVOKABLE void FXOpcoes_Click();
    Q_INVOKABLE void FXRefrescar_Click();
    Q_INVOKABLE void ListView1_FillHeaders();
    Q_INVOKABLE void ListView1_ClearHeaders();
    Q_INVOKABLE void ListView1_SetColumnOrder(int index);
    Q_INVOKABLE void mnRegisto_Click();
    Q_INVOKABLE void mnNovoRegisto_Click();
    Q_INVOKABLE void mnRestringuir_Click() { Command10_Click(); }
    Q_INVOKABLE void mnLimpar_Click() { Command3_Click(); }
    Q_INVOKABLE void mnRefrescar_Click() { Command8_Click(); }
    Q_INVOKABLE void mnSair_Click() { Command2_Click(); }
    Q_INVOKABLE void mnImprimir_Click();
    Q_INVOKABLE void mnVisualizar_Click();
    Q_INVOKABLE void mnIgual_Click();
    Q_INVOKABLE void mnDiferente_Click();
    Q_INVOKABLE void mne_Click();
    Q_INVOKABLE void mnou_Click();
    Q_INVOKABLE void mnParte_Inicial_Click();
    Q_INVOKABLE void mnParte_Final_Click();
    Q_INVOKABLE void mnQualquer_Parte_Click();
    Q_INVOKABLE void mnInteiro_Click();
    Q_INVOKABLE void mnIgnorar_Click();
    Q_INVOKABLE void mnSelect_Click();
    Q_INVOKABLE void mnLimparAuto_Click();
    Q_INVOKABLE void mnAutoExpandir_Click();
    Q_INVOKABLE void mnParametros_Click();
    Q_INVOKABLE void mnCampos_Listagem_Click();
    Q_INVOKABLE void mnEditarImpressao_Click();
    Q_INVOKABLE void mnDefinir_Campos_Click();
    Q_INVOKABLE void mnRepor_Click();
    Q_INVOKABLE void mnAjuda_Click();
    Q_INVOKABLE QString PRegistryEntry() const { return m_st.prpRegEntry; }
    Q_INVOKABLE QString PVerClass() const { return m_st.prpVerClass; }
    Q_INVOKABLE int Pesquisa_ID() const { return m_st.Pesquisa_ID; }
    Q_INVOKABLE QString strWhere() const { return m_st.strWhere; }
    Q_INVOKABLE QString print_caption() const { return m_st.PrintCaption; }

    /** The layout editors (frmEditarParametros, frmEditarLista, frmImprimir_UserDef, frmDefinirCampos)
     *  belong to the definitions subsystem; it installs how they are opened. The opener receives the form
     *  name and this window, and shows the editor modeless, owned by it; nullptr when it cannot. */
    using EditorOpener = std::function<QWidget*(const QString& formName, frmPesquisar* mainClass)>;
    static void SetEditorOpener(EditorOpener opener);

    /** Where "&Imprimir" prints: the default printer, or a PDF file when one is set (tests, no printer). */
    static void SetPrintToFile(const QString& pdfPath);

    /** The report the last print or preview built (tests and the print layout editor's preview). */
    const ListReport& lastReport() const { return m_report; }
    /** Where BuildListReport's failures go (number, description); empty: the window's own report. */
    using ReportSink = std::function<void(int number, const QString& description)>;
    /** When the report reads its rows: as it is shown, after the window has listed again (the window's own
     *  print and preview), or first, so a statement that fails ends the build before the window lists (the
     *  print layout editor's preview). */
    enum class ReportRows { AfterListing, BeforeListing };
    /** Builds the list report over the given restriction with the given title (the window's own print
     *  passes its strWhere and print caption; the print layout editor its own); false when nothing is to
     *  print. */
    bool BuildListReport(const QString& procedure, const QString& restriction, const QString& title,
                         const ReportSink& sink = {}, ReportRows read = ReportRows::AfterListing);

    // Design controls (named as their objectName).
    Lista* Tlista() const { return m_lista; }
    frmPesquisar_Menus* Menus() const { return m_menus; }
    ColumnHeaderBar* headerBar() const { return m_bar; }
    QTreeView* ListView1 = nullptr;
    QTreeWidget* Parametros = nullptr;
    QListWidget* List2 = nullptr;
    QComboBox *Combo1 = nullptr, *Combo2 = nullptr, *Combo3 = nullptr, *Combo4 = nullptr, *Combo5 = nullptr;
    QComboBox *DataCombo1 = nullptr, *DataCombo2 = nullptr;
    QLineEdit *Text1 = nullptr, *NumberIni = nullptr, *NumberFim = nullptr, *Hora_Ini = nullptr, *Hora_Fim = nullptr;
    QDateEdit *Data_Ini = nullptr, *Data_Fim = nullptr;
    QFrame *FrameTexto = nullptr, *FrameNumber = nullptr, *FrameData = nullptr, *FrameHora = nullptr,
           *FrameYesNo = nullptr, *FrameCombo = nullptr;
    QPushButton *Command10 = nullptr, *Command8 = nullptr, *Command3 = nullptr, *Command2 = nullptr;
    QLineEdit *DSUM1 = nullptr, *DSUM2 = nullptr, *DSUM3 = nullptr;
    QTimer* Timer1 = nullptr;
    SkinControl* control(const QString& name) const;

    // Window flags.
    bool CtrlDown = false;
    bool ForceListar = false;
    bool ListHasFocus = false;
    bool OptionsShown = false;
    int LastWidth = 0;
    int LastHeight = 0;
    /** Raw values of the number boxes (their tags). */
    QString NumberIniTag = QStringLiteral("0");
    QString NumberFimTag = QStringLiteral("0");

    /** The window's size in twips. */
    int TwWindowWidth() const;
    int TwWindowHeight() const;
    /** Sets the window's size in twips (runs the layout pass). */
    void SetTwSize(int width, int height);
    /** The layout pass (`Form_Resize`). */
    void Form_Resize();
    /** Screen size in twips used by the layout (tests may fix it). */
    static void SetScreenTwips(int width, int height);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    /** The rounded outline for a window of this size (the height counts 15 twips more). */
    void setOutline(const QSize& size);
    void mouseMoveEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildSkin();
    void buildEditors();
    void buildCriterionFrames();
    void buildList();
    void wireSkin();
    void Form_Load();
    void Form_Unload();
    SkinControl* skin(const QString& name, Pic pic, const TwRect& place, const QString& caption = QString());
    QLabel* label(QWidget* parent, const QString& name, const QString& caption, const TwRect& place);
    void place(QWidget* w, const TwRect& r) { SetTwGeometry(w, r); }
    void report(const QString& procedure, int number, const QString& description);
    qv::db::Connection& db();
    void tickStep(QComboBox* box);
    void fillListEditor(const SearchField& f, bool numberList);
    void numberFocusIn(QLineEdit* box);
    bool numberValidate(QLineEdit* box);
    void numberFocusOut(QLineEdit* box);
    bool timeValidate(QLineEdit* box);
    void runCriterion(const QString& frame);
    bool selectedField(SearchField* out) const;
    void afterCriterion(const QString& line);
    void applySums(const SumsResult& sums);
    void saveDefaults(const QString& defTable, const QString& defWhere);
    void moveSystem(int hitTest);
    void maximizeToggle();
    void openEditor(const QString& formName, bool hourglass, const QString& procedure);
    bool selectRowByKey(const QString& key);
    void printOrPreview(bool preview);
    void setHourglass(bool on);

    SearchState m_st;
    ClassPool m_pool;
    Lista* m_lista = nullptr;
    frmPesquisar_Menus* m_menus = nullptr;
    ColumnHeaderBar* m_bar = nullptr;
    QList<QIcon> ImageList1;
    QHash<QString, SkinControl*> m_skin;
    bool m_loaded = false;
    bool m_inResize = false;
    bool m_unloading = false;
    QPointer<QLineEdit> m_refocused; ///< a box given its focus back keeps what it holds
    int m_relisting = 0;
    std::array<QString, 3> m_sumTags;
    ListReport m_report;
    QPointer<QWidget> m_preview;
};

} // namespace qv::finder
