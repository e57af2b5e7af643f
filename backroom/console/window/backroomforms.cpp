/*
 * Keeps one table from form name to window factory and builds windows from it. Names are
 * lower-cased both when stored and when looked up, so "frmIVA" and "FRMIVA" reach the same entry.
 */
#include "backroomforms.h"
#include <QHash>

namespace qv::backroom {

namespace {
QHash<QString, std::pair<QString, FormFactory>>& forms()
{
    // Built on first use, so a registration made during static initialisation finds it ready.
    static QHash<QString, std::pair<QString, FormFactory>> f;
    return f;
}
} // namespace

void BackroomForms::Register(const QString& form, FormFactory factory)
{
    forms().insert(form.toLower(), {form, std::move(factory)});
}

bool BackroomForms::IsRegistered(const QString& form)
{
    return forms().contains(form.toLower());
}

QWidget* BackroomForms::Create(const QString& form, QString* error)
{
    const auto it = forms().constFind(form.toLower());
    // An empty factory, or one that returns null, ends in the same error as an unknown name.
    QWidget* w = it == forms().constEnd() || !it->second ? nullptr : it->second();
    if (!w) {
        if (error)
            *error = QStringLiteral("Não é possível criar o objecto \"%1\": a janela não está registada.").arg(form);
        return nullptr;
    }
    // A name set by the factory itself is kept.
    if (w->objectName().isEmpty())
        w->setObjectName(form);
    return w;
}

} // namespace qv::backroom
