/*
 * Builds a two-page window entirely in its constructor and wires its buttons with lambdas. Both
 * pages are frames stacked in one layout, so moving between them means hiding one frame and
 * showing the other; the hidden state of Frame2 is the only record of which page is current. The
 * rows of the list are fixed in the code and sorted once while the window is built.
 */
#include "frmpermissoes.h"
#include "editorlist.h"
#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv::security {

namespace {
// Both pages open with these same two labels. The layout l must belong to f, which also becomes
// the owner of the labels.
void introduction(QFrame* f, QVBoxLayout* l)
{
    l->addWidget(new QLabel(QStringLiteral("Este assistente vai ajuda-lo alterar as permissões nos ficheiros."), f));
    l->addWidget(new QLabel(QStringLiteral("Indique abaixo em que ficheiros pretende reconfigurar a segurança:"), f));
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}
} // namespace

FrmPermissoes::FrmPermissoes(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPermissoes"));
    setWindowTitle(QStringLiteral("Alterar permissões de ficheiros"));
    // Closing deletes the window, so it must be created with new, and its public pointers are dead
    // after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QVBoxLayout(this);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* p1 = new QVBoxLayout(Frame1);
    introduction(Frame1, p1);
    Toolbar1 = new QToolBar(Frame1);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    QAction* all = Toolbar1->addAction(QStringLiteral("Selecionar todos"));
    all->setObjectName(QStringLiteral("SelecionarTodos"));
    p1->addWidget(Toolbar1);
    ListView1 = NewList(Frame1, QStringLiteral("Item"));
    // A click toggles a row without a modifier key, so several kinds can be marked one after
    // another.
    ListView1->setSelectionMode(QAbstractItemView::MultiSelection);
    p1->addWidget(ListView1);
    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* p2 = new QVBoxLayout(Frame2);
    introduction(Frame2, p2);
    // The explicit hide keeps Frame2 out of sight when the window is shown, and the layout gives
    // it no room until then.
    Frame2->hide();
    top->addWidget(Frame1);
    top->addWidget(Frame2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Command9 = button(this, "Command9", QStringLiteral("&Finalizar"));
    Command9->setEnabled(false);
    Command1 = button(this, "Command1", QStringLiteral("&Retroceder"));
    Command1->setEnabled(false);
    Command2 = button(this, "Command2", QStringLiteral("&Seguinte"));
    Command3 = button(this, "Command3", QStringLiteral("&Sair"));
    for (QPushButton* b : {Command9, Command1, Command2, Command3})
        buttons->addWidget(b);
    top->addLayout(buttons);

    const QList<QPair<QString, QString>> kinds = {
        {"#1", "Clientes"}, {"#2", "Apólices"}, {"#3", "Processos de Sinistros"}, {"#4", "Companhias de Seguros"},
        {"#5", "Contactos Empresariais"}, {"#6", "Colaboradores"}, {"#7", "Outsourcing (Comerciais)"}};
    for (const auto& [key, text] : kinds)
        AddRow(ListView1, key, text, 1);
    // The rows end up in order of text, not of key: "#2" Apólices comes first, then "#1" Clientes
    // and "#6" Colaboradores.
    ListView1->sortItems(0, Qt::AscendingOrder);
    ListView1->clearSelection();
    // NoUpdate drops the current row without touching the selection just cleared, so the list
    // opens with nothing marked.
    ListView1->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);

    connect(Toolbar1, &QToolBar::actionTriggered, this, [this] {
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
            ListView1->topLevelItem(i)->setSelected(true);
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        // isHidden tells whether the frame itself was hidden, whatever the state of the window. On
        // the second page the test fails and a further click does nothing.
        if (Frame2->isHidden()) {
            Frame1->hide();
            Frame2->show();
            Command1->setEnabled(true);
        }
    });
    connect(Command1, &QPushButton::clicked, this, [this] {
        if (!Frame2->isHidden()) {
            Frame1->show();
            Frame2->hide();
            Command1->setEnabled(false);
            Command2->setEnabled(true);
        }
    });
    connect(Command3, &QPushButton::clicked, this, &QWidget::close);
}

} // namespace qv::security
