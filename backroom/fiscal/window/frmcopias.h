#pragma once
/** @file frmImprimirCopiasDocumentos, "Imprimir Cópias de Documentos": copies of a type's finalised
 *  documents over a range of dates in one RTF file in the temporary folder, then opened. */
#include <QWidget>

class QComboBox;
class QDateEdit;

namespace qv::fiscal {

class frmImprimirCopiasDocumentos : public QWidget {
    Q_OBJECT
public:
    explicit frmImprimirCopiasDocumentos(QWidget* parent = nullptr);
    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command3_Click() { close(); }
    Q_INVOKABLE void Command9_Click();
    /** The batch; the output path when the file was completed, else "". */
    Q_INVOKABLE QString ConstructDoc(const QString& outputPath = QString());

private:
    QDateEdit *m_inicio, *m_fim;
    QComboBox *m_tipo, *m_copia;
};

} // namespace qv::fiscal
