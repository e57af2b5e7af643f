#pragma once
/** @file The property dialogs of the search definition editor: `frmDefinirCamposSub` ("Campo", one
 *  field) and `frmDefinirCamposSub1` ("Tabela", one table or sub-filter). Each reads its entry from the
 *  editor's list by key when it loads and writes it back (or appends one) on "&OK". */
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv::finder::editors {

class frmDefinirCampos;

class frmDefinirCamposSub : public QWidget {
    Q_OBJECT
public:
    explicit frmDefinirCamposSub(frmDefinirCampos* mainClass);

    QPointer<frmDefinirCampos> MainClass;
    bool Update = false;
    QString PKey;

    QLineEdit *Caption1 = nullptr, *Campo = nullptr, *Width1 = nullptr, *Text1 = nullptr, *Format = nullptr;
    QLineEdit *LField = nullptr, *BField = nullptr;
    QComboBox *Tipo = nullptr, *Align = nullptr;
    QPlainTextEdit* SQL = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr; // "&OK", "&Cancelar"

    /** Fills the boxes (from the entry with key PKey when set) and applies the lock. */
    void Form_Load();
    Q_INVOKABLE void Command1_Click();
    Q_INVOKABLE void Command2_Click();
    void FrmLock();

private:
    bool refuse(const QString& message);
    /** The checks of "&OK" in their order; false after the first refusal was shown. */
    bool checked();
    /** Writes the boxes into the caller's entry (or a new one) and closes. */
    void write();
};

class frmDefinirCamposSub1 : public QWidget {
    Q_OBJECT
public:
    explicit frmDefinirCamposSub1(frmDefinirCampos* mainForm);

    QPointer<frmDefinirCampos> MainForm;
    bool Update = false;
    QString PKey;

    QLineEdit* Caption1 = nullptr;
    QPlainTextEdit* SQL = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr;

    void Form_Load();
    Q_INVOKABLE void Command1_Click();
    Q_INVOKABLE void Command2_Click();
};

} // namespace qv::finder::editors
