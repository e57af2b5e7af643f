/*
 * Gives the import windows shared help for laying out option rows and reading the warehouse
 * setting, finding the panel's parts by object name.
 */
#include "importoptions.h"
#include "settingskey.h"
#include "importwindow.h"
#include "modregistry.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qv::dues {

void AddOptionRow(qv::imports::ImportWindow* w, const QString& caption, QWidget* control)
{
    // The window must have a layout named "options". With 5 items the row goes in at index 3, so
    // rows keep the order of the calls.
    auto* options = w->findChild<QVBoxLayout*>(QStringLiteral("options"));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(caption, w);
    label->setBuddy(control);
    label->setMinimumWidth(label->sizeHint().width());
    row->addWidget(label);
    row->addWidget(control, 1);
    // FXTransactions and its explanation are the last two items
    options->insertLayout(std::max(0, options->count() - 2), row);
}

void SetPrompt(qv::imports::ImportWindow* w, const QString& text)
{
    if (auto* l = w->findChild<QLabel*>(QStringLiteral("Label4")))
        l->setText(text);
}

QVariant ArmazemSetting()
{
    return modRegistry::ObterValorString(qv::SettingsKey({qv::MainSettingsSection}),
                                         QStringLiteral("Armazem"));
}

} // namespace qv::dues
