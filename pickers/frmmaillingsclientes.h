#pragma once
/** @file The picker's window. The window object (frmMaillingsClientes) holds the document path and the
 *  member flag and outlives its loaded window (PickerForm): setting them never loads it, a close unloads
 *  it and keeps strFilename, and only the class's UnloadForm drops the object. */
#include "keyscript.h"
#include "keysender.h"
#include "modresize.h"
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QMenuBar;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace pickers {

/** Where a window of outerWidth twips goes on a screen screenWidth twips wide: its left edge, so that its
 *  right edge stands 500 twips from the screen's. */
int PlacementLeft(int screenWidth, int outerWidth);
/** Top edge of the placement, in twips. */
constexpr int PlacementTop = 500;

/** The message when keys cannot be sent here, and when the editor lost the focus on the way. */
QString NoKeysMessage();
QString EditorLostMessage();

class frmMaillingsClientes;

/** The loaded window "Campos Disponíveis". */
class PickerForm : public QWidget {
    Q_OBJECT
public:
    explicit PickerForm(frmMaillingsClientes* owner);

    QMenuBar* menuBar = nullptr;
    QMenu* mnFicheiro = nullptr;
    QAction* mnFicheiroGravar = nullptr;
    QMenu* mnMenu = nullptr;
    QAction* mnCopiar = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QTimer* Timer2 = nullptr;

    /** Width of the first status panel, in twips. */
    int PanelWidth() const { return m_panelTwips; }
    void SetPanelWidth(int twips);
    /** Width of the list's first column, in twips. */
    int ColumnWidth() const { return m_columnTwips; }
    void SetColumnWidth(int twips);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    frmMaillingsClientes* m_owner;
    int m_panelTwips = 3150;
    int m_columnTwips = 2850;
};

class frmMaillingsClientes : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString strFilename READ strFilename WRITE setstrFilename)
    Q_PROPERTY(bool Associados READ Associados WRITE setAssociados)
public:
    frmMaillingsClientes(const QString& caption, KeyScript script, std::shared_ptr<KeySender> keys, QObject* parent = nullptr);
    ~frmMaillingsClientes() override;

    QString strFilename() const { return m_filename; }
    void setstrFilename(const QString& f) { m_filename = f; }
    bool Associados() const { return m_associados; }
    void setAssociados(bool a) { m_associados = a; }
    Q_INVOKABLE void Rpl_Expand_Along(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size);
    Q_INVOKABLE void Rpl_Expand_Bottom(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size);
    Q_INVOKABLE void Rpl_Move_Along(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size);
    Q_INVOKABLE void Rpl_Move_Bottom(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size);
    /** Pauses intSecond seconds with the window's events running. */
    Q_INVOKABLE void Wait(float intSecond);

    /** Shows the window, loading it first when it is not loaded. */
    void Show();
    /** Unloads the window (the object and strFilename stay). */
    void Unload();
    /** The loaded window, nullptr when unloaded. */
    PickerForm* form() const { return m_form; }
    /** LastWidth and LastHeight: the outer size of the last completed layout, twips. */
    int LastWidth() const { return m_rpl.RememberedWidth(); }
    int LastHeight() const { return m_rpl.RememberedHeight(); }
    bool Waiting() const { return m_waiting; }

    // Window events.
    void Form_Load();
    void Form_Resize();
    void Form_Activate();
    void ListView1_ItemClick(QTreeWidgetItem* item);
    void mnCopiar_Click();
    void mnFicheiroGravar_Click();
    void Timer2_Timer();
    void FormClosed();

private:
    void runScript();
    /** Top right of the screen; records LastWidth and LastHeight. */
    void place();
    void noteActiveWindow();

    QString m_caption;
    KeyScript m_script;
    std::shared_ptr<KeySender> m_keys;
    QString m_filename;
    bool m_associados = false;
    bool m_waiting = false;
    QPointer<PickerForm> m_form;
    ProportionalResize m_rpl;
    QTimer m_watch; ///< notes the active window while the window is loaded
};

} // namespace pickers
