// The QvBackroom library deliverable: the factory the component registry loads.
#include "backroomforms.h"
#include "commercialconsole.h"
#include "commercialforms.h"
#include "components.h"
#include "contactconsole.h"
#include "contactforms.h"
#include "console.h"
#include "documentconsole.h"
#include "duesdocumentforms.h"
#include "fiscalforms.h"
#include "frmcentrocusto.h"
#include "frmcobertura.h"
#include "frmdocumentostipos.h"
#include "frmemailscontactos.h"
#include "frmimportacaoassociados.h"
#include "frmiva.h"
#include "frmmaillings.h"
#include "recordeditors.h"
#include "general.h"
#include "importforms.h"
#include "quotaforms.h"
#include "securitycommands.h"
#include "backroomclasses.h"
#include <QObject>

class QvBackroomPlugin : public QObject, public qv::IComponentFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QvComponentFactory_iid)
    Q_INTERFACES(qv::IComponentFactory)
public:
    QvBackroomPlugin()
    {
        // The classes the back office creates by name: outside components, the company record, the file reader.
        qv::backroom::RegisterClasses();
        // The commercial catalogues' lists, handlers, procedures and editors.
        qv::catalogs::RegisterCommercialCatalogues();
        qv::catalogs::RegisterCommercialForms();
        qv::catalogs::RegisterTaxForms();
        qv::catalogs::RegisterDocumentCatalogues();
        qv::catalogs::RegisterDocumentTypeForms();
        qv::catalogs::RegisterCostCentreForms();
        qv::catalogs::RegisterRecordForms();
        qv::catalogs::RegisterCoverageForms();
        // The back-office windows of the subsystems built into this library.
        qv::backroom::BackroomForms::Register(QStringLiteral("frmMaillings"), [] { return new letters::frmMaillings; });
        qv::backroom::BackroomForms::Register(QStringLiteral("frmEmailsContactos"), [] {
            auto* w = new emails::frmEmailsContactos;
            const qv::console::BackroomSession& s = qv::console::BackroomSession::instance();
            w->user = s.CurrentUser; // handed on to the search library
            w->scrambledPassword = s.CurrentPassword;
            return w;
        });
        // The import file reader, the contact import and the import reports.
        qv::imports::RegisterImportForms();
        qv::imports::members::RegisterMemberImportForms();
        qv::duesimports::RegisterQuotaForms();
        // The fiscal tools of the console's menu.
        qv::fiscal::RegisterFiscalForms();
        // The document imports and payments of the dues imports.
        qv::dues::RegisterDuesDocumentForms();
        // Users, groups and policies under "Segurança".
        qv::security::RegisterSecurity();
        // Lawyers, expense, work and relation types, titles and postal codes.
        qv::contactcat::RegisterContactCatalogues();
        qv::contactcat::RegisterContactCatalogueForms();
    }
    QStringList ClassNames() const override { return {QStringLiteral("QvBackroom.General")}; }
    QObject* CreateInstance(const QString& className) override
    {
        if (className.compare(QLatin1String("QvBackroom.General"), Qt::CaseInsensitive) == 0)
            return new qv::backroom::General;
        return nullptr;
    }
};

#include "qvbackroomplugin.moc"
