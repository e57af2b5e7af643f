/*
 * Describes the two picker builds and manages the one window object behind the public class.
 * ShowForm makes that object on first use, hands it the path and the member flag, then shows it.
 * UnloadForm drops it, so the next ShowForm starts with a fresh one. The member flag is kept in
 * General and outlasts the window object.
 */
#include "general.h"

namespace pickers {

PickerBuild CampaignBuild()
{
    return PickerBuild{QStringLiteral("QvCampaignPicker"),
                       QStringLiteral("QvCampaignPicker.General"),
                       QStringLiteral("QvCampaignPicker"),
                       QStringLiteral("{BADBEDE2-A6EC-43BD-ADF5-B6D05182D389}"),
                       QStringLiteral("{8DA8111B-E12C-4F2B-A2B6-933FB8256561}"),
                       QStringLiteral("{5CDC9E22-86D5-4422-A6C8-200DEE8FE984}"),
                       CampaignScript()};
}

PickerBuild PeopleBuild()
{
    return PickerBuild{QStringLiteral("QvPeoplePicker"),
                       QStringLiteral("QvPeoplePicker.General"),
                       QStringLiteral("QvPeoplePicker"),
                       QStringLiteral("{CCA45BFC-83EB-48E6-A7A7-1DC1CD740949}"),
                       QStringLiteral("{AC39555A-1C2E-49CD-AC9C-C2A3654473A1}"),
                       QStringLiteral("{0072F1AA-E22A-41EC-AA50-A80505D8991B}"),
                       PeopleScript()};
}

General::General(PickerBuild build, std::function<std::shared_ptr<KeySender>()> keys, QObject* parent)
    : QObject(parent), m_build(std::move(build)), m_keys(std::move(keys))
{
}

General::~General()
{
    // The QPointer turns null if the window object is already gone, and deleting null does
    // nothing.
    delete m_window.data();
}

void General::ShowForm(const QString& Filename)
{
    if (!m_window)
        m_window = new frmMaillingsClientes(QStringLiteral("Campos Disponíveis"), m_build.script, m_keys ? m_keys() : nullptr, this);
    // An empty name keeps the path given by an earlier call.
    if (!Filename.isEmpty())
        m_window->setstrFilename(Filename);
    // Copied before the window loads: the list is built with this flag.
    m_window->setAssociados(m_associados);
    m_window->Show();
}

void General::UnloadForm()
{
    if (!m_window)
        return;
    // The pointer is cleared before Unload, so window() already returns nullptr while the window
    // closes.
    frmMaillingsClientes* w = m_window;
    m_window.clear();
    w->Unload();
    w->deleteLater();
}

} // namespace pickers
