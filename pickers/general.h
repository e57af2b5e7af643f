#pragma once
/** @file The picker's public class General and the identities of its two builds. */
#include "frmmaillingsclientes.h"
#include "ipickergeneral.h"
#include "keyscript.h"
#include "keysender.h"
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace pickers {

/** What tells the two builds apart. */
struct PickerBuild {
    QString deliverable; ///< "QvCampaignPicker"
    QString className;   ///< "QvCampaignPicker.General"
    QString executable;  ///< the program file
    QString typeLibraryId, classId, interfaceId;
    KeyScript script;    ///< "&Gravar e Sair"
};

/** The e-mail templates' picker. */
PickerBuild CampaignBuild();
/** The letter templates' picker. */
PickerBuild PeopleBuild();

class General : public QObject, public qv::IPickerGeneral {
    Q_OBJECT
    Q_INTERFACES(qv::IPickerGeneral)
    Q_PROPERTY(bool bAssociados READ bAssociados WRITE setbAssociados)
public:
    /** keys makes the key sender of a new window object. */
    General(PickerBuild build, std::function<std::shared_ptr<KeySender>()> keys, QObject* parent = nullptr);
    ~General() override;

    Q_INVOKABLE void ShowForm(const QString& Filename = QString()) override;
    Q_INVOKABLE void UnloadForm() override;
    bool bAssociados() const override { return m_associados; }
    void setbAssociados(bool value) override { m_associados = value; }

    /** The window object, nullptr before the first ShowForm and after UnloadForm. */
    frmMaillingsClientes* window() const { return m_window; }
    const PickerBuild& build() const { return m_build; }

private:
    PickerBuild m_build;
    std::function<std::shared_ptr<KeySender>()> m_keys;
    bool m_associados = false;
    QPointer<frmMaillingsClientes> m_window;
};

} // namespace pickers
