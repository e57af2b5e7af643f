#pragma once
/** @file FrmMain: the desktop's main window: frameless frame with its own caption buttons and hover
 *  effects, the main-menu bar and menu tree from the menu tables filtered by the user's rights, the module
 *  and search grids driven through the module protocol, the notices of pending communications, and the
 *  host of the list area (DesktopList). Places and sizes are kept in twips. */
#include "modulegrid.h"
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>

class QLabel;
class QMouseEvent;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::workbench {

class DesktopList;
class FrmMainMenus;
class Picture;

class FrmMain : public QWidget {
    Q_OBJECT
public:
    /** Loads the window (hidden): members, menus form, rights-dependent entries, place, Fill. */
    explicit FrmMain(QWidget* parent = nullptr);
    ~FrmMain() override;

    // Main menu and rights
    void Fill();
    QString ReadPermitionsDef(const QString& user);
    Q_INVOKABLE void Item_Texto_Click(int Index);
    void ClearItems();
    int MenuCount() const { return m_menuCount; }

    // Menu tree
    void ShowTree(int Index);
    bool CheckTreeItem(const QString& Key) const;
    Q_INVOKABLE void NodeClick(const QString& nKey, qint32 ID);
    void FillButtons(qint32 Item_ID, qint32 Sub_ID);
    qint32 Last_List_ID_Sel() const;

    // Module and search grids
    Q_INVOKABLE void LoadClass(const QString& ClassName, const QVariant& Silent = QVariant());
    Q_INVOKABLE void LoadClassFND(const QString& ClassName, const QVariant& Silent = QVariant());
    Q_INVOKABLE void mnAbrir_Click();
    Q_INVOKABLE void mnNovo_Click();
    Q_INVOKABLE void mnPesquisaAvancada_Click();
    Q_INVOKABLE void mnApagar_Click() {}
    Q_INVOKABLE void mnImprimir_Click() {}
    Q_INVOKABLE void mnSair_Click();
    Q_INVOKABLE void mnSair2_Click();
    Q_INVOKABLE void mnEditarLayout_Click();
    Q_INVOKABLE void mnRepor_Click();
    Q_INVOKABLE void mnSeguranca_Click();
    /** Called by name by a module or search window when it closes, echoing its cell. */
    Q_INVOKABLE void RemoteActivate(QVariant& ID, qint32& clCurrentIndex, qint32& clCurrentObject,
                                    qint32& Last_Related_ID, qint32& Flags);
    /** Window handle for components that place their windows inside the desktop. */
    Q_INVOKABLE qlonglong hwnd();
    int clCurrentIndex() const { return m_clCurrentIndex; }
    int clCurrentObject() const { return m_clCurrentObject; }
    ModuleGrid& Modules() { return m_modules; }
    ModuleGrid& Searches() { return m_searches; }
    /** Opens the row key of rs in className through the module grid (the quick find's single hit). False
     *  when a call failed (reported); true also when no cell could be chosen (its message was shown). */
    bool OpenRecord(const QString& className, QVariant rs, const QVariant& key, qint32 lastListId);

    // Notices
    Q_INVOKABLE void RetornoQVNotify(int Retorno, const QString& ProcedureCode);
    void Timer3_Timer();
    void Timer4_Timer();
    void Timer5_Timer();
    QTimer* Timer(int n) const;
    QObject* NoticePopup() const { return m_noticePopup; }
    QObject* CommRecord() const { return m_commRecord; }
    QObject* PendentesSearch() const { return m_pendentesSearch; }

    // Frame, hover, layout, stacking
    Q_INVOKABLE void GroundZero(const QString& name);
    Q_INVOKABLE void FXSair_Click();
    void Form_Resize();
    void SetMaximumHeight(int index);
    void MoveToolbar(int index, int treeHeight);
    void ResetToolbar();
    void ClearForm();
    void Rpl_Expand_Along(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size);
    void Rpl_Expand_Bottom(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size);
    void Rpl_Move_Along(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size);
    void Rpl_Move_Bottom(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size);
    qint32 LastWidth() const { return m_lastWidth; }
    qint32 LastHeight() const { return m_lastHeight; }
    /** The smallest size the window takes, in twips: 9000 x 7000, wider when the header links at that
     *  width would run over the title in the fonts in use. */
    QSize MinimumTwips() const { return {m_minWidth, 7000}; }
    /** The window's size in twips. */
    int TwWidth() const;
    int TwHeight() const;

    // Controls
    /** A control by name; for the arrays (Item_Fundo, ...) element `index`. */
    QWidget* Control(const QString& name, int index = 0) const;
    /** A control's place and size in twips (left, top, width, height; a line: x1, y, x2 - x1). */
    QRect Twips(QWidget* w) const { return m_tw.value(w); }
    QTreeWidget* TreeView1() const { return m_tree; }
    DesktopList* ListArea() const { return m_list; }
    FrmMainMenus* Menus() const { return m_menus; }
    QString Caption() const { return windowTitle(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString currentItemClass(const QString& procedure);
    void rplStep(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size, bool along, bool expand);
    struct Item {
        Picture* fundo = nullptr;
        Picture* fundoOver = nullptr;
        QLabel* texto = nullptr;
        Picture* up = nullptr;
        Picture* down = nullptr;
    };
    QHash<QWidget*, QRect> m_tw;
    QHash<QString, QWidget*> m_controls;
    QVector<Item> m_items;
    int m_menuCount = 0;
    QTreeWidget* m_tree = nullptr;
    DesktopList* m_list = nullptr;
    FrmMainMenus* m_menus = nullptr;
    ModuleGrid m_modules;
    ModuleGrid m_searches;
    int m_clCurrentIndex = 0;
    int m_clCurrentObject = 0;
    qint32 m_lastWidth = 0;
    qint32 m_lastHeight = 0;
    bool m_inResize = false;
    qint32 m_minWidth = 9000;
    QTimer* m_timer3 = nullptr;
    QTimer* m_timer4 = nullptr;
    QTimer* m_timer5 = nullptr;
    qint32 m_pendentesInterval = 0, m_pendentesTicks = 0, m_newComInterval = 0, m_newComTicks = 0;
    QPointer<QObject> m_noticePopup, m_commRecord, m_pendentesSearch;
    QPointer<QLabel> m_fxCurrentLabel;

    void buildControls();
    void buildFrame();
    void buildListArea();
    void buildLeftPanel();
    void buildHeader();
    void buildToolbar();
    void buildCaptionButtons();
    void wireListArea();
    QWidget* add(QWidget* w, const QString& name, int l, int t, int wd, int h);
    Picture* picture(const QString& name, int l, int t, int wd, int h, bool visible = true);
    QLabel* hot(const QString& name, int l, int t, int wd, int h, const QString& tip = QString());
    void applyTwips(QWidget* w);
    void setTw(QWidget* w, const QRect& r);
    void setTop(QWidget* w, int top);
    void setHeight(QWidget* w, int height);
    void setVisibleIfChanged(QWidget* w, bool visible);
    void createItem(int i);
    void fitItemCaption(const Item& it);
    void loadCell(ModuleGrid& grid, const QString& procedure, const QString& className, const QString& createName);
    void showNotice(const QString& title, const QString& text, const QString& code, bool flag);
    void announceRows(const QString& sql, const QVariantList& params, const QString& title, bool flag,
                      bool reportErrors);
    void popupOpcoes(const QPoint& globalPos);
    void setCover(const QString& button, bool visible);
    void updateListMask();
    void applyOutline(const QSize& size);
    bool actionEnabled(const QString& name) const;
    void hoverOver(QWidget* w, const QString& name);
    bool releasedOn(QWidget* w, const QString& name, QMouseEvent* me);
    QString caption() const;
};

} // namespace qv::workbench
