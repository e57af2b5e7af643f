/*
 * Provides the common frame of the import windows: title band, options step, button row and the
 * rules for running and closing. A derived window adds its options after this constructor and
 * supplies runImport, which Command4_Click calls. Two flags steer the closing: while m_running is
 * set the window refuses to close, and once m_concluido is set it closes without asking. Pictures
 * and tab order are applied by separate calls, and the tab order must come after the options,
 * since it is read from the layout.
 */
#include "importwindow.h"
#include "prompter.h"
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace qv::imports {

namespace {
// The object names matter beyond styling: later methods find their widgets by them.
QLabel* label(QWidget* parent, const char* name, const QString& text, bool wrap = true)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(wrap);
    return l;
}

/** The focusable controls of a layout, in its order (nested layouts in place). */
void focusable(QLayout* layout, QList<QWidget*>& out)
{
    // A null layout ends the recursion, so widgets without a layout and spacers can be passed on
    // without a test.
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget()) {
            // A control that takes the Tab key is listed itself; any other widget, such as a
            // frame, is searched through its own layout.
            if (w->focusPolicy() & Qt::TabFocus)
                out << w;
            else
                focusable(w->layout(), out);
        } else {
            focusable(item->layout(), out);
        }
    }
}
} // namespace

ImportWindow::ImportWindow(const QString& formName, const QString& caption, const QString& subtitle, QWidget* parent) : QWidget(parent)
{
    setObjectName(formName);
    setWindowTitle(caption);
    // Closing destroys the window, so callers must not use it after an accepted close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QVBoxLayout(this);

    auto* frame1 = new QFrame(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setFrameShape(QFrame::StyledPanel);
    frame1->setAutoFillBackground(true);
    frame1->setBackgroundRole(QPalette::Base);
    // Kept as a member so that addPictures can later put the header picture to the right of the
    // titles.
    m_band = new QHBoxLayout(frame1);
    auto* titles = new QVBoxLayout;
    QLabel* title = label(frame1, "Label18", QStringLiteral("Importação de Dados"), false);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titles->addWidget(title);
    titles->addWidget(label(frame1, "Label19", subtitle, false));
    m_band->addLayout(titles, 1);
    top->addWidget(frame1);

    auto* passo = new QFrame(this);
    passo->setObjectName(QStringLiteral("Passo1"));
    auto* steps = new QVBoxLayout(passo);
    steps->addWidget(label(passo, "Label1", QStringLiteral("O Assistente de Importação está pronto para iniciar o processo de importação de dados.")));
    steps->addWidget(label(passo, "Label4", QStringLiteral("Selecione as opções de importação indicadas:")));
    // Must exist before the first addOption call, which inserts into it.
    m_options = new QVBoxLayout;
    steps->addLayout(m_options);
    FXTransactions = addOption(QStringLiteral("FXTransactions"), QStringLiteral("Activar sistema de protecção de dados"),
                               QStringLiteral("Em caso de erro esta opção permite anular todas as alterações feitas nos dados. Se activar "
                                              "esta opção os outros utilizadores não poderão fazer alterações até a importação estar concluída."),
                               true);
    m_options->setObjectName(QStringLiteral("options"));
    steps->addWidget(label(passo, "Label5", QStringLiteral("Para concluir o processo de Importação clique no botão importar.")));
    steps->addStretch();
    // The step sits in a row of its own so that a side picture can be placed to its left.
    m_body = new QHBoxLayout;
    m_body->addWidget(passo, 1);
    top->addLayout(m_body, 1);

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* name, const QString& text, bool enabled) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setEnabled(enabled);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* cancel = button("Command1", QStringLiteral("&Cancelar"), true);
    buttons->addStretch();
    // The previous and next buttons stay disabled, as the window has a single step.
    button("Command2", QStringLiteral("< &Anterior"), false);
    button("Command3", QStringLiteral("&Seguinte >"), false);
    m_import = button("Command4", QStringLiteral("&Importar"), true);
    top->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_import, &QPushButton::clicked, this, &ImportWindow::Command4_Click);
    resize(520, 420);
}

// Adds a check box with its explanation below it and returns the box, whose state the derived
// window reads when the import runs.
QCheckBox* ImportWindow::addOption(const QString& name, const QString& caption, const QString& explanation, bool checked,
                                   const QString& explanationName)
{
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    box->setChecked(checked);
    auto* text = new QLabel(explanation, this);
    text->setWordWrap(true);
    text->setContentsMargins(20, 0, 0, 6);
    // the import's own options stand above FXTransactions
    const int at = FXTransactions ? m_options->count() - 2 : m_options->count();
    // FXTransactions is still null while its own pair is added, so that pair goes at the end.
    // Later pairs go just before it: with 2 items the next takes places 0 and 1, with 4 items the
    // one after takes 2 and 3. Options therefore keep the order of their calls, with
    // FXTransactions last.
    m_options->insertWidget(at, box);
    m_options->insertWidget(at + 1, text);
    text->setObjectName(name == QLatin1String("FXTransactions") ? QStringLiteral("Label2") : explanationName);
    return box;
}

// Places the pictures in the layouts made by the constructor. Each call adds new labels, so a
// second call would show them twice.
void ImportWindow::addPictures(const QPixmap& header, const QPixmap& side)
{
    auto* image1 = new QLabel(findChild<QFrame*>(QStringLiteral("Frame1")));
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setPixmap(header);
    m_band->addWidget(image1, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* image2 = new QLabel(this);
    image2->setObjectName(QStringLiteral("Image2"));
    image2->setPixmap(side);
    image2->setAlignment(Qt::AlignTop);
    // Index 0 puts the picture left of the step, which was added first and keeps the stretch.
    m_body->insertWidget(0, image2);
}

// Draws both pictures from the current style and palette, then passes them to the other overload.
void ImportWindow::addPictures()
{
    const QPixmap header = style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(40, 40);
    QPixmap side(96, 240);
    QPainter painter(&side);
    QLinearGradient g(0, 0, 0, side.height());
    g.setColorAt(0, palette().color(QPalette::Highlight));
    g.setColorAt(1, palette().color(QPalette::Base));
    // A new pixmap has undefined content, so the gradient has to cover all of it before the icon
    // is drawn.
    painter.fillRect(side.rect(), g);
    const QPixmap icon = style()->standardIcon(QStyle::SP_ArrowDown).pixmap(48, 48);
    // Centres the icon across the width: one 48 wide on 96 starts at 24.
    painter.drawPixmap((side.width() - icon.width()) / 2, 24, icon);
    // The painter must let go of the pixmap before it is handed on.
    painter.end();
    addPictures(header, side);
}

void ImportWindow::dropReadyLine()
{
    // Deleting the label also takes it out of its layout. If it is already gone the search gives
    // null, and deleting null does nothing.
    delete findChild<QLabel*>(QStringLiteral("Label1"));
}

// Chains the step's controls in layout order, then the four buttons from left to right. Options
// added after this call are not in the chain.
void ImportWindow::orderTabs()
{
    QList<QWidget*> chain;
    if (auto* step = findChild<QWidget*>(QStringLiteral("Passo1")))
        focusable(step->layout(), chain);
    for (const char* name : {"Command1", "Command2", "Command3", "Command4"})
        if (auto* b = findChild<QPushButton*>(QLatin1String(name)))
            chain << b;
    // setTabOrder links two widgets at a time, so the chain is built from neighbouring pairs; with
    // fewer than two there is nothing to link.
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
    if (!chain.isEmpty())
        chain.constFirst()->setFocus(); // the window opens on the step's first control
}

void ImportWindow::Command4_Click()
{
    // A second click that arrives while runImport is still handling events must not start another
    // import.
    if (m_running)
        return;
    m_running = true;
    m_import->setEnabled(false);
    runImport();
    // Cleared before close is called below, because closeEvent refuses every close while it is
    // set.
    m_running = false;
    m_import->setEnabled(true);
    if (m_concluido)
        close(); // a finished import closes without the question
}

// Decides in a fixed order: a running import blocks the close, a concluded one allows it, and
// otherwise the user is asked.
void ImportWindow::closeEvent(QCloseEvent* e)
{
    if (m_running) {
        e->ignore(); // an import under way ends by itself
        return;
    }
    if (m_concluido) {
        e->accept();
        return;
    }
    const int answer = qv::MsgBox(AbortQuestion, qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Importação de Dados"));
    // Only an explicit yes closes the window; any other answer keeps it open with its options as
    // they are.
    if (answer == qv::Mb::Yes)
        e->accept();
    else
        e->ignore();
}

} // namespace qv::imports
