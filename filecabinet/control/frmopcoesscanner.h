#pragma once
/** @file The device dialog of "Digitalizar (Scanner Interface)": SANE devices bring none, so this one is
 *  built from the device's own settings (one field per setting, grouped as the device groups them).
 *  "OK" hands the changed values to the device; "Cancelar" cancels the acquisition. */
#include "scanneradapter.h"
#include <QDialog>
#include <QHash>

namespace qv::archive {

class FrmOpcoesScanner : public QDialog {
    Q_OBJECT
public:
    FrmOpcoesScanner(ScannerAdapter& scanner, QWidget* parent = nullptr);

    /** The field of a setting, by the setting's name (its objectName too). */
    QWidget* field(const QString& name) const { return m_fields.value(name); }

    void accept() override;

private:
    QVariant fieldValue(const ScannerOption& o) const;

    ScannerAdapter& m_scanner;
    QList<ScannerOption> m_options;
    QHash<QString, QWidget*> m_fields;
};

} // namespace qv::archive
