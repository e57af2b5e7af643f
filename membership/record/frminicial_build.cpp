// frmInicial: the controls, menus and tool strip, their wiring, and the geometry from the layout model.
#include "frminicial.h"
#include "datebox.h"
#include "components.h"
#include "membershiplibrary.h"
#include "modcontrols.h"
#include "prompter.h"
#include "moderrors.h"
#include "qvaccessbox.h"
#include "qvchannelboxes.h"
#include "qvcontactchannelsbox.h"
#include "qvkindbox.h"
#include "qvlinksbox.h"
#include "qvorgbox.h"
#include "qvpersonbox.h"
#include "qvpicturebox.h"
#include "qvtiebox.h"
#include "memberstandins.h"
#include "vbruntime.h"
#include "windowplace.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv::membership {

namespace {

// The layout model counts in twips and Qt in pixels, so sizes from the model pass through here
// before they reach a widget.
int px(qint32 twips) { return qv::TwipsToPixels(twips); }

// Keyed by the control names of the layout model. A name without an entry gives an empty caption,
// which buildControls accepts for the controls that show none.
const QHash<QString, QString>& captions()
{
    static const QHash<QString, QString> c{
        {"FXNo_Empresa_Label", "Nº Empresa:"}, {"FXData_Empresa_Label", "Data Admissão:"},
        {"FXEmpresa_ID_Label", "Empresa:"}, {"FXData_Empresa_Rescisao_Label", "Data Rescisão:"},
        {"FXCategoria_ID_Label", "Categoria:"}, {"FXData_Categoria_Label", "Data Categoria:"},
        {"FXSituacao_Laboral_ID_Label", "Situação Laboral:"}, {"FXData_Situacao_Laboral_Label", "Data Laboral:"},
        {"FXNo_Socio_Label", "Nº Associado:"}, {"FXData_Socio_Label", "Data Inscrição:"}, {"FXBase_ID_Label", "Base:"},
        {"FXData_Rescisao_Label", "Data Demissão:"}, {"FXModo_Pagamento_ID_Label", "Modo Pag.:"}, {"FXNIB_Label", "NIB:"},
        {"FXNo_Diverso1_Label", "Nº Diverso 1:"}, {"FXData_Obito_Label", "Data Óbito:"}, {"FXDiverso1_Label", "Diverso 1:"},
        {"FXNo_Diverso2_Label", "Nº Diverso 2:"}, {"FXDD_Data_Fim_Label", "Data Fim:"},
        {"FXDD_Data_Inicio_Label", "Data Início:"}, {"FXQuota_Tipo_ID_Label", "Filtrar:"},
        {"FrameEmpresa", "Informações Laborais:"}, {"FXActivo", "Associado Activo"}, {"Command2", "&Gravar"},
        {"Command3", ">>"}, {"Command4", ">"}, {"Command5", "<"}, {"Command6", "<<"}, {"Command11", "&Remover"},
        {"Command12", "Inserir &Grupo"}, {"Command13", "Inserir Utilizador"}};
    return c;
}

// Decides which names buildControls turns into combo boxes. A name left out here would fall
// through to the plain frame of the last branch, and the static casts to QComboBox in wire() would
// then be wrong.
const QStringList& comboNames()
{
    static const QStringList n{"FXEmpresa_ID", "FXBase_ID", "FXCategoria_ID", "FXSituacao_Laboral_ID", "FXModo_Pagamento_ID",
                               "FXEquipamento_ID", "FXQuota_Tipo_ID"};
    return n;
}

// The same rule for line edits: wire() casts the controls it connects by these names without a
// check.
const QStringList& editNames()
{
    static const QStringList n{"FXNo_Socio", "FXNo_Empresa", "FXNIB", "FXNo_Diverso1", "FXNo_Diverso2", "FXDiverso1"};
    return n;
}

} // namespace

frmInicial::frmInicial(QWidget* parent) : QWidget(parent, Qt::Window), m_c(LibraryConnection())
{
    setObjectName(QStringLiteral("frmInicial"));
    setWindowTitle(QStringLiteral("Associado"));
    // The window deletes itself when it is closed, so a pointer kept elsewhere must be able to
    // notice that, as a QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    root->setMenuBar(m_menuBar);
    // The content scrolls inside the window where the window is smaller than the inputs need.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ClientScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's size but does not go below its own minimum; roomForBoxes
    // makes the window scroll by raising that minimum.
    m_scroll->setWidgetResizable(true);
    m_client = new QWidget;
    m_client->setObjectName(QStringLiteral("ClientArea"));
    m_scroll->setWidget(m_client);
    root->addWidget(m_scroll, 1);
    m_boxes = qv::contacts::ContactBoxes::Create(m_client);
    // The order is fixed: the tool strip needs the CoolBar1 frame made by buildControls, and
    // wire() looks its controls up by name and uses them without a null check.
    buildControls();
    buildMenus();
    buildToolbar();
    wire();
    // The layout model asks this callback for the place of the person box's extra field and label,
    // which only the box itself knows.
    m_layout.slotReader = [this](const TwipsBox& box) {
        // The slot's place in the person box at the size the layout gives the box now, not at the size
        // it had before (100 x 30 before the window was first laid out).
        const QSize size(px(box.width), px(box.height));
        if (m_boxes.person->size() != size)
            m_boxes.person->resize(size);
        PersonSlot s;
        s.fieldLeft = m_boxes.person->ExtraField_Left();
        s.fieldTop = m_boxes.person->ExtraField_Top();
        s.fieldWidth = m_boxes.person->ExtraField_Width();
        s.labelLeft = m_boxes.person->ExtraLabel_Left();
        s.labelTop = m_boxes.person->ExtraLabel_Top();
        s.labelWidth = m_boxes.person->ExtraLabel_Width();
        return s;
    };
    m_layout.onError = [this](const QString& procedure, const QString& description) {
        report(procedure, modErrors::ErrInvalidProcedureCall, description);
    };
    applyAllGeometry();
    // The model's sizes include the window's frame, while resize() sets the size without it, so
    // the frame is taken off. The menu bar lies inside this widget above the content, so its
    // height is added.
    resize(px(MemberLayout::DesignWidth - MemberLayout::ChromeWidth),
           px(MemberLayout::DesignHeight - MemberLayout::ChromeHeight) + m_menuBar->sizeHint().height());
    setMinimumSize(px(MemberLayout::MinWidth - MemberLayout::ChromeWidth),
                   px(MemberLayout::MinHeight - MemberLayout::ChromeHeight) + m_menuBar->sizeHint().height());
    // Installed last, so that the client area's events during the build do not reach eventFilter.
    m_client->installEventFilter(this);
}

frmInicial::~frmInicial() = default;

QWidget* frmInicial::control(const QString& name) const
{
    // Null for an unknown name, so a caller that uses the result directly must be sure that the
    // name is in the layout.
    return m_controls.value(name);
}

QAction* frmInicial::action(const QString& name) const
{
    return m_actions.value(name);
}

// Walks the names of the layout model and picks the kind of widget from the name alone, then adds
// the parts the model does not list: the tab bar, two labels and the status bar.
void frmInicial::buildControls()
{
    // These boxes exist already, made by ContactBoxes::Create. The table ties them to their layout
    // names, so the loop gives them a new parent instead of creating them.
    QHash<QString, QWidget*> boxes{{"ucQvPersonBox1", m_boxes.person},     {"ucQvOrgBox1", m_boxes.org},
                                   {"ucQvPictureBox1", m_boxes.picture},   {"ucQvAddressBox1", m_boxes.address},
                                   {"ucQvPhoneBox1", m_boxes.phone},       {"ucQvPostBox1", m_boxes.email},
                                   {"ucQvKindBox1", m_boxes.kind},         {"ucQvTieBox1", m_boxes.tie},
                                   {"ucQvLinkline1", m_boxes.linkline},    {"ucQvNotesBox1", m_boxes.notes},
                                   {"ucQvLinksBox1", m_boxes.links},       {"ucQvAccessBox1", m_boxes.access}};
    for (const QString& name : m_layout.names()) {
        const QString parentName = m_layout.container(name);
        // A container must come before its contents in names(): a parent that is not registered
        // yet is replaced by the client area, and the control would then stand outside its frame.
        QWidget* parent = parentName.isEmpty() ? m_client : m_controls.value(parentName, m_client);
        QWidget* w = nullptr;
        const QString caption = captions().value(name);
        // The order of the branches matters. "FXData_Socio_Label" also begins with "FXData_", so
        // the test for "_Label" has to come before the one for dates, or the label would become a
        // date box.
        if (boxes.contains(name)) {
            w = boxes.value(name);
            w->setParent(parent);
        } else if (name == QLatin1String("ucQvFileCabinet1")) {
            // The null entry holds the name until createFileCabinet replaces it; applyGeometry
            // skips it meanwhile.
            m_controls.insert(name, nullptr);
            continue; // created by its class name once its frame exists
        } else if (name.endsWith(QLatin1String("_Label")) || name == QLatin1String("Descrit1") || name == QLatin1String("Descrit2")) {
            w = new QLabel(caption, parent);
        } else if (name == QLatin1String("FrameEmpresa") || name == QLatin1String("FrameAssociados")) {
            w = new QGroupBox(caption, parent);
        } else if (name.startsWith(QLatin1String("FXData_")) || name.startsWith(QLatin1String("FXDD_Data_"))) {
            auto* d = qv::NewDateBox(parent);
            d->setTimeSpec(Qt::LocalTime); // stored dates are local: a date edit's own UTC would move midnight a day back
            d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
            d->setMinimumDate(QDate(1900, 1, 1));
            d->setCalendarPopup(true);
            d->setDate(QDate(1900, 1, 1));
            w = d;
        } else if (comboNames().contains(name)) {
            w = new QComboBox(parent);
        } else if (editNames().contains(name)) {
            auto* e = new QLineEdit(parent);
            // A NIB, the Portuguese bank account number, has 21 digits.
            if (name == QLatin1String("FXNIB"))
                e->setMaxLength(21);
            if (name == QLatin1String("FXNo_Socio") || name == QLatin1String("FXNo_Empresa") || name == QLatin1String("FXNo_Diverso1"))
                e->setAlignment(Qt::AlignCenter);
            w = e;
        } else if (name == QLatin1String("FXActivo")) {
            w = new QCheckBox(caption, parent);
        } else if (name.startsWith(QLatin1String("Command"))) {
            w = new QPushButton(caption, parent);
        } else if (name == QLatin1String("FXEmpresa") || name == QLatin1String("FXAssociado")
                   || name == QLatin1String("FXSituacao_Laboral") || name == QLatin1String("FXMutualidade")) {
            auto* b = new QToolButton(parent);
            b->setText(QStringLiteral("..."));
            w = b;
        } else if (name == QLatin1String("ListView2") || name == QLatin1String("ListView1")) {
            auto* t = new QTreeWidget(parent);
            t->setRootIsDecorated(false);
            // Columns keep the widths the layout gives them: a stretched last column would carry its
            // right-aligned amounts to the list's far edge, away from their caption.
            t->header()->setStretchLastSection(false);
            t->setSelectionMode(QAbstractItemView::SingleSelection);
            w = t;
        } else if (name == QLatin1String("Toolbar2")) {
            w = new QToolBar(parent);
        } else {
            auto* f = new QFrame(parent); // the tab frames, the header band, the cool bar, the strip's box
            w = f;
        }
        w->setObjectName(name);
        // The first visibility comes from the model. A control marked visible still appears only
        // together with its parent.
        w->setVisible(m_layout.box(name).visible);
        m_controls.insert(name, w);
    }
    // A real tab bar inside the plain frame that the model knows as TabStrip1; applyGeometry keeps
    // its width equal to the frame's.
    m_tabBar = new QTabBar(control(QStringLiteral("TabStrip1")));
    m_tabBar->setObjectName(QStringLiteral("TabStrip1_Tabs"));
    m_tabBar->setExpanding(false); // tabs as wide as their captions: "Associado Activo" stands to their right
    // The order of the captions fixes the tab numbers used elsewhere: selectedTab() is the index
    // plus one, so "Permissões" at index 2 is tab 3.
    for (const char* t : {"Identificação", "Outras Informações", "Permissões", "Arquivo Documental", "Quotizações"})
        m_tabBar->addTab(QString::fromUtf8(t));
    // Set after the tabs were added, since Qt ignores data for an index that does not exist. A tab
    // put in before these two would shift both indexes.
    m_tabBar->setTabData(3, QStringLiteral("ArquivoDocumental"));
    m_tabBar->setTabData(4, QStringLiteral("Quotas"));
    // This label and the next one are not entered in m_controls, so control() does not find them;
    // their object names are the way to reach them.
    auto* label = new QLabel(QStringLiteral("Modalidades:"), control(QStringLiteral("Frame1")));
    label->setObjectName(QStringLiteral("FXActividades_Label"));
    auto* equipment = new QLabel(QStringLiteral("Equipamento:"), control(QStringLiteral("FXEquipamento_ID_Frame")));
    equipment->setObjectName(QStringLiteral("Label2"));
    m_listView2 = static_cast<QTreeWidget*>(control(QStringLiteral("ListView2")));
    // Four columns, matching the four widths that applyGeometry takes from ListView2Columns.
    m_listView2->setHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Data Início"), QStringLiteral("Data Fim"),
                                  QStringLiteral("Taxa")});
    m_listView1 = static_cast<QTreeWidget*>(control(QStringLiteral("ListView1")));
    m_listView1->setHeaderLabels({QStringLiteral("Ano"), QStringLiteral("Mês"), QStringLiteral("Tipo"), QStringLiteral("Valor")});
    QFont bold = control(QStringLiteral("Descrit1"))->font();
    bold.setBold(true);
    control(QStringLiteral("Descrit1"))->setFont(bold);
    control(QStringLiteral("Descrit2"))->setFont(bold);
    static_cast<QLabel*>(control(QStringLiteral("Descrit2")))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    control(QStringLiteral("Descrit2"))->installEventFilter(this);
    control(QStringLiteral("BarraFundo"))->setAutoFillBackground(true);
    m_boxes.person->raise();
    m_boxes.kind->raise(); // its button sits on the header band
    // A child of the content rather than of the window, and not part of the model; applyGeometry
    // puts it at the bottom edge itself.
    m_status = new QStatusBar(m_client);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    createFileCabinet();
}

// The one place that creates the archive control: by its class name, the stand-in while the archive's
// library does not create it.
void frmInicial::createFileCabinet()
{
    QWidget* frame = control(QStringLiteral("Frame_Anexos"));
    qv::ComponentError e;
    QObject* obj = qv::Components::CreateObject(FileCabinetClass(), &e);
    auto* w = qobject_cast<QWidget*>(obj);
    // The cast gives null both when nothing was created and when the object is no widget. In the
    // second case the object is deleted here, or it would leak; deleting null does nothing.
    if (!w) {
        delete obj;
        w = new FileCabinetStandIn;
    }
    w->setParent(frame);
    w->setObjectName(QStringLiteral("ucQvFileCabinet1"));
    w->show();
    m_cabinet = w;
    // Replaces the null entry left by buildControls; from here on applyGeometry places the control
    // like the others.
    m_controls.insert(QStringLiteral("ucQvFileCabinet1"), w);
}

void frmInicial::buildMenus()
{
    // Adds one entry and registers it in m_actions under its object name, so that other code can
    // enable, hide or trigger it through action(). The action is returned so that the caller can
    // connect it on the same line.
    auto add = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        m_actions.insert(QLatin1String(name), a);
        return a;
    };
    QMenu* file = m_menuBar->addMenu(QStringLiteral("&Ficheiro"));
    file->setObjectName(QStringLiteral("mnFicheiro"));
    connect(file, &QMenu::aboutToShow, this, &frmInicial::mnFicheiro_Click);
    connect(add(file, "mnNovo", QStringLiteral("&Novo Registo"), QKeySequence(Qt::CTRL | Qt::Key_N)), &QAction::triggered, this,
            &frmInicial::mnNovo_Click);
    QAction* save = add(file, "mnGravar", QStringLiteral("&Gravar"), QKeySequence(Qt::CTRL | Qt::Key_S));
    save->setEnabled(false);
    // The tab is asked for when the entry is triggered, not when the menu is built, so the save
    // goes to the tab shown at that moment.
    connect(save, &QAction::triggered, this, [this] { GravarCampos(selectedTab()); });
    // The line above the two conversions starts hidden as they do, and is registered by name so
    // that it can be shown together with them.
    QAction* sep = file->addSeparator();
    sep->setVisible(false);
    m_actions.insert(QStringLiteral("mnConverterBar"), sep);
    // Both entries start hidden. setVisible returns nothing to connect, so the two connections
    // below fetch the actions again by name.
    add(file, "mnConverterInstitucional", QStringLiteral("Converter em Contacto Institucional"))->setVisible(false);
    add(file, "mnConverterSingular", QStringLiteral("Converter em Contacto Singular"))->setVisible(false);
    connect(action(QStringLiteral("mnConverterInstitucional")), &QAction::triggered, this, &frmInicial::mnConverterInstitucional_Click);
    connect(action(QStringLiteral("mnConverterSingular")), &QAction::triggered, this, &frmInicial::mnConverterSingular_Click);
    add(file, "mnTransferir", QStringLiteral("&Transferir para Inactivos"))->setVisible(false);
    file->addSeparator()->setObjectName(QStringLiteral("bar1"));
    connect(add(file, "mnPrimeiro", QStringLiteral("Mover para &Primeiro"), QKeySequence(Qt::Key_F5)), &QAction::triggered, this,
            &frmInicial::Command6_Click);
    add(file, "mnAnterior", QStringLiteral("Mover para &Anterior"), QKeySequence(Qt::Key_F6));
    connect(add(file, "mnSeguinte", QStringLiteral("Mover para &Seguinte"), QKeySequence(Qt::Key_F7)), &QAction::triggered, this,
            &frmInicial::Command4_Click);
    connect(add(file, "mnUltimo", QStringLiteral("Mover para Últim&o"), QKeySequence(Qt::Key_F8)), &QAction::triggered, this,
            &frmInicial::Command3_Click);
    file->addSeparator()->setObjectName(QStringLiteral("bar2"));
    add(file, "mnImprimir", QStringLiteral("&Imprimir"), QKeySequence(Qt::CTRL | Qt::Key_P));
    QMenu* cards = file->addMenu(QStringLiteral("&Imprimir Cartões"));
    cards->setObjectName(QStringLiteral("mnImprimirCartoes"));
    connect(add(cards, "mnImprimirCartaoAssociado", QStringLiteral("Cartão de Associado")), &QAction::triggered, this,
            &frmInicial::mnImprimirCartaoAssociado_Click);
    connect(add(cards, "mnImprimirCartaoAssociado2", QStringLiteral("Cartão de Associado (2ª Via)")), &QAction::triggered, this,
            &frmInicial::mnImprimirCartaoAssociado2_Click);
    add(cards, "mnImprimirCartaoMagnectico", QStringLiteral("Cartão de Associado (Magnético)"));
    connect(add(cards, "mnImprimirCartaoPlanoSaude", QStringLiteral("Cartão do Plano de Saúde")), &QAction::triggered, this,
            &frmInicial::mnImprimirCartaoPlanoSaude_Click);
    connect(add(file, "mnRemover", QStringLiteral("&Remover")), &QAction::triggered, this, &frmInicial::mnRemover_Click);
    file->addSeparator()->setObjectName(QStringLiteral("bar5"));
    connect(add(file, "mnFechar", QStringLiteral("&Fechar")), &QAction::triggered, this, &QWidget::close);
    QMenu* misc = m_menuBar->addMenu(QStringLiteral("&Diversos"));
    misc->setObjectName(QStringLiteral("mnTabelas"));
    // Registers the action that stands for the whole menu, so "mnTabelas" can be hidden or
    // disabled like a single entry.
    m_actions.insert(QStringLiteral("mnTabelas"), misc->menuAction());
    connect(add(misc, "mnRendimentos", QStringLiteral("&Rendimentos")), &QAction::triggered, this, &frmInicial::mnRendimentos_Click);
    misc->addSeparator()->setObjectName(QStringLiteral("mnBar230543"));
    connect(add(misc, "mnSite", QStringLiteral("Acesso ao Site")), &QAction::triggered, this, &frmInicial::mnSite_Click);
    QMenu* help = m_menuBar->addMenu(QStringLiteral("&Ajuda"));
    help->setObjectName(QStringLiteral("mnAjuda"));
    // the modalities' pop-up: never shown, its one entry is reached by a double click on the list
    QMenu* modalities = m_menuBar->addMenu(QStringLiteral("Modalidades"));
    modalities->setObjectName(QStringLiteral("mnModalidades"));
    modalities->menuAction()->setVisible(false);
    connect(add(modalities, "mnModalidadesPropriedades", QStringLiteral("Propriedades")), &QAction::triggered, this,
            &frmInicial::mnModalidadesPropriedades_Click);
}

void frmInicial::buildToolbar()
{
    m_toolbar = new QToolBar(control(QStringLiteral("CoolBar1")));
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    // By the usual 1440 twips to the inch, 880 twips are a little under 59 pixels at 96 dots per
    // inch.
    m_toolbar->setMinimumHeight(px(880)); // the band that carries the tool strip
    struct Button {
        const char* key;
        const char* caption;
    };
    // The strip from left to right; an entry with a null key stands for a separator. The keys are
    // what Toolbar1_ButtonClick receives, so renaming one here means changing it there too.
    static const Button buttons[] = {{"btGravar", "Gravar"}, {"btNovo", "Novo"}, {nullptr, nullptr},
                                     {"btCobranca", "Cobranças"}, {nullptr, nullptr}, {"btPrimeiro", "Primeiro"},
                                     {"btAnterior", "Anterior"}, {"btSeguinte", "Seguinte"}, {"btUltimo", "Último"},
                                     {nullptr, nullptr}, {"btImprimir", "Impressões"}, {nullptr, nullptr},
                                     {"btApagar", "Apagar"}, {"btAjuda", "Ajuda"}, {nullptr, nullptr}, {"btSair", "Sair"}};
    for (const Button& b : buttons) {
        if (!b.key) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction* a = m_toolbar->addAction(QString::fromUtf8(b.caption));
        a->setObjectName(QLatin1String(b.key));
        m_actions.insert(QLatin1String(b.key), a);
        // Copied into a string that the lambda keeps by value, because the loop variable is gone
        // by the time the button is pressed.
        const QString key = QLatin1String(b.key);
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    action(QStringLiteral("btGravar"))->setProperty("Image", 1);
}

// Moves the named controls to the places the model holds for them. Names without a widget are
// passed over.
void frmInicial::applyGeometry(const QStringList& names)
{
    for (const QString& name : names) {
        QWidget* w = control(name);
        if (!w)
            continue;
        const TwipsBox& b = m_layout.box(name);
        // An input of the design's height grows to what its font and frame need.
        w->setGeometry(px(b.left), px(b.top), px(b.width), qv::ui::InputHeight(w, px(b.height)));
        // QRect::right() is the last pixel inside, hence the + 1. A box at 500 that is 100 wide
        // has right() 599; if it needs 130, its left edge becomes 599 + 1 - 130 = 470 and it still
        // ends at 599.
        if (name == QLatin1String("FXActivo") && w->sizeHint().width() > w->width()) {
            // Its whole caption, keeping its right edge where the design puts it.
            const int need = w->sizeHint().width();
            w->setGeometry(w->geometry().right() + 1 - need, w->y(), need, w->height());
        }
        // The tab bar and the tool strip sit inside frames without a Qt layout, so they have to be
        // resized by hand whenever their frame is. Their position counts from the frame's own
        // corner, hence 0, 0.
        if (name == QLatin1String("TabStrip1"))
            m_tabBar->setGeometry(0, 0, px(b.width), m_tabBar->sizeHint().height());
        else if (name == QLatin1String("CoolBar1"))
            m_toolbar->setGeometry(0, 0, px(b.width), px(b.height));
    }
    if (names.contains(QStringLiteral("ListView2")) || names.isEmpty())
        for (int i = 0; i < 4; ++i)
            m_listView2->setColumnWidth(i, px(m_layout.ListView2Columns[i]));
    // Done on each call, whatever names holds: the status bar is no part of the model and depends
    // only on the client area's present size.
    const int sb = m_status->sizeHint().height();
    m_status->setGeometry(0, m_client->height() - sb, m_client->width(), sb);
}

// Places the whole layout once, for the constructor. Later resizes go through formResize, which
// applies only what the model reports as changed.
void frmInicial::applyAllGeometry()
{
    applyGeometry(m_layout.names());
    for (int i = 0; i < 4; ++i)
        m_listView2->setColumnWidth(i, px(m_layout.ListView2Columns[i]));
}

void frmInicial::formResize()
{
    // The model gets the window state and the tab before Resize is called, so that it computes
    // with the present ones.
    m_layout.Minimised = windowState() & Qt::WindowMinimized;
    m_layout.SelectedTab = selectedTab();
    // The reverse of the constructor's sum: the model wants the size of the whole window, so the
    // frame is added to the client area's size.
    m_layout.Resize(qv::PixelsToTwips(m_client->width()) + MemberLayout::ChromeWidth,
                    qv::PixelsToTwips(m_client->height()) + MemberLayout::ChromeHeight);
    m_layout.takeLog();
    applyGeometry(m_layout.takeChanged());
    // Comes last, because it compares the boxes with the sizes that have just been applied.
    roomForBoxes();
}

// A contact box lays its inputs out in the share of the window the layout gives it. Where that share is
// smaller than the box's own minimum, the content grows (and the window scrolls) by what the box's share
// of the growth makes up, measured by growing once, and only on the side the box falls short on: the
// content keeps the viewport's width wherever the boxes fit it. A box that does not grow with the window is
// given its minimum where it stands, and a growth that made up no box's shortfall is taken back.
void frmInicial::roomForBoxes()
{
    // Raising the minimum below resizes the client area, and the handling of that resize can lead
    // back here; m_growing stops the second entry. While the content is not visible there are no
    // final sizes to measure.
    if (m_growing || !m_client->isVisible())
        return;
    m_growing = true;
    using qv::contacts::ContactBox;
    // Gives each box that is too small what it lacks. A side with room to spare counts as 0: a box
    // 20 wider than needed and 15 too low is entered as 0 x 15.
    const auto shortfalls = [this] {
        QHash<ContactBox*, QSize> out;
        for (ContactBox* box : m_client->findChildren<ContactBox*>()) {
            // A box in a hidden tab frame is left out. It gets its turn when its tab is shown,
            // because the tab change in wire() calls this method again.
            if (!box->layout() || !box->isVisibleTo(m_client) || box->width() <= 0)
                continue;
            box->layout()->activate(); // its inputs at its present size: a row of buttons wraps by its width
            const QSize need = box->layout()->minimumSize() - box->size();
            if (need.width() > 0 || need.height() > 0)
                out.insert(box, need.expandedTo(QSize(0, 0)));
        }
        return out;
    };
    // Kept so that a direction in which growing helped no box can go back to it.
    const QSize startMinimum = m_client->minimumSize();
    bool widthHelped = false, heightHelped = false;
    QHash<ContactBox*, QSize> before = shortfalls();
    // The first step is the largest lack in each direction, taken over the boxes not known as
    // fixed. Lacks of 40 x 0 and 10 x 25 give a step of 40 x 25.
    QSize step(0, 0);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!m_fixedBoxes.contains(it.key()))
            step = step.expandedTo(it.value());
    // Ends as soon as no growing box lacks anything, and after four rounds at the latest, since a
    // box may wrap its inputs differently at each new size and need not settle.
    for (int round = 0; round < 4 && !step.isNull(); ++round) {
        // A direction without a step keeps its minimum, so a lack of height alone does not make
        // the content wider. The client area takes a larger minimum at once, before the boxes are
        // measured again.
        m_client->setMinimumSize(step.width() > 0 ? m_client->width() + step.width() : m_client->minimumWidth(),
                                 step.height() > 0 ? m_client->height() + step.height() : m_client->minimumHeight());
        const QHash<ContactBox*, QSize> after = shortfalls();
        QSize next(0, 0);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (m_fixedBoxes.contains(it.key()))
                continue;
            // A box that is missing from the new measurement no longer lacks anything, which the
            // default of 0 x 0 stands for.
            const QSize now = after.value(it.key(), QSize(0, 0));
            const int gw = it->width() - now.width(), gh = it->height() - now.height();
            // The content grew and the box gained nothing in either direction, so growing does not
            // reach it. It is remembered in m_fixedBoxes, and neither later rounds nor later calls
            // take a step on its account.
            if (gw <= 0 && gh <= 0) {
                m_fixedBoxes.insert(it.key());
                continue;
            }
            // A gain counts only in a direction that was enlarged in this round; a box that became
            // less high merely because it got wider does not justify a greater height.
            widthHelped = widthHelped || (step.width() > 0 && gw > 0);
            heightHelped = heightHelped || (step.height() > 0 && gh > 0);
            // The box's share of the growth: what is still missing, at that rate.
            if (now.width() > 0 && gw > 0)
                next.setWidth(std::max(next.width(), (now.width() * step.width() + gw - 1) / gw));
            if (now.height() > 0 && gh > 0)
                next.setHeight(std::max(next.height(), (now.height() * step.height() + gh - 1) / gh));
        }
        // The next round measures its gain against this one, so the lacks and the step must move
        // on together.
        before = after;
        step = next;
    }
    // Each direction is judged alone: added height can stay while the width goes back to where it
    // began.
    const QSize keep(widthHelped ? m_client->minimumWidth() : startMinimum.width(),
                     heightHelped ? m_client->minimumHeight() : startMinimum.height());
    if (keep != m_client->minimumSize()) {
        m_client->setMinimumSize(keep);
        // The scroll area gives the content the viewport's size again now, not on its next resize.
        QEvent relayout(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(m_scroll, &relayout);
    }
    // Whatever is still short after the last measurement, fixed boxes included, is enlarged where
    // it stands. A box of 200 x 80 that lacks 0 x 15 becomes 200 x 95, even if it then reaches
    // past the place the layout gave it.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        it.key()->resize(it.key()->size() + it.value());
    m_growing = false;
}

// Lays out a single frame at a given size by the same path as formResize: the model computes, then
// only the controls it reports as changed are moved.
void frmInicial::Resize_Frame(qint32 index, qint32 W_Size, qint32 H_Size)
{
    m_layout.Resize_Frame(index, W_Size, H_Size);
    m_layout.takeLog();
    applyGeometry(m_layout.takeChanged());
}

// The first size and place from the screen (twips), through the resize handling.
void frmInicial::place()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // This is the whole screen, including any part that a task bar covers.
    const QRect avail = screen->geometry();
    const int menu = m_menuBar->sizeHint().height();
    // The callback tries a size and reports the one the window really took, which can be larger
    // than the one asked for because of the minimum size set in the constructor. Both are in twips
    // and include the frame, while the menu bar's height is added before the resize and taken off
    // again after it.
    const Placement p = ComputePlacement(
        qv::PixelsToTwips(avail.width()), qv::PixelsToTwips(avail.height()), [&](double w, double h, qint32* rw, qint32* rh) {
            resize(px(RoundTwips(w) - MemberLayout::ChromeWidth), px(RoundTwips(h) - MemberLayout::ChromeHeight) + menu);
            *rw = qv::PixelsToTwips(width()) + MemberLayout::ChromeWidth;
            *rh = qv::PixelsToTwips(height() - menu) + MemberLayout::ChromeHeight;
        });
    // The placement counts from the screen's own corner. On a second screen that begins at x =
    // 1920, a left of 100 pixels becomes 2020.
    move(avail.left() + px(p.left), avail.top() + px(p.top));
}

// Connects the controls once they all exist. Signals that fire only on the user's input are used
// where a handler may ask or write something; the others are guarded by inFill or m_fillingEvents.
void frmInicial::wire()
{
    using qv::contacts::ContactBox;
    // Unlike mark below, this connection does not look at inFill, so a box that reports Changed
    // while it is being loaded sets the change flag until the loader clears it.
    for (ContactBox* box : std::initializer_list<ContactBox*>{m_boxes.person, m_boxes.org, m_boxes.address, m_boxes.phone,
                                                               m_boxes.email, m_boxes.notes, m_boxes.kind, m_boxes.access})
        connect(box, &ContactBox::Changed, this, [this] { setPrpAlteracoes(true); });
    connect(m_boxes.person, &qv::contacts::QvPersonBox::NomeHasChanged, this, &frmInicial::personName);
    connect(m_boxes.org, &qv::contacts::QvOrgBox::NomeHasChanged, this, &frmInicial::orgName);
    connect(m_boxes.org, &qv::contacts::QvOrgBox::Error, this,
            [this](qint32, const QString& message) { qv::MsgBox(message, qv::Mb::OkOnly, windowTitle()); });
    connect(m_boxes.kind, &qv::contacts::QvKindBox::TipoChanged, this,
            [this](const QString& t) { static_cast<QLabel*>(control(QStringLiteral("Descrit2")))->setText(t); });
    connect(m_boxes.links, &qv::contacts::QvLinksBox::RequestOpen, this, &frmInicial::openRelated);
    // Connected after the tabs were added, because adding the first one already sends
    // currentChanged. The model learns the new tab before its contents are loaded, and the room
    // for the boxes is measured last, when the new frame's boxes can be seen.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int) {
        m_layout.SelectedTab = selectedTab();
        TabStrip1_Click();
        roomForBoxes();
    });
    // For plain fields: a value put in while inFill is raised does not count as a change by the
    // user.
    auto mark = [this] {
        if (!inFill)
            setPrpAlteracoes(true);
    };
    for (const char* name : {"FXNo_Socio", "FXNo_Diverso1", "FXDiverso1", "FXNo_Diverso2", "FXNo_Empresa"})
        connect(static_cast<QLineEdit*>(control(QLatin1String(name))), &QLineEdit::textChanged, this, mark);
    // The tool tip follows the text during loading as well; only the change mark is held back by
    // inFill.
    connect(static_cast<QLineEdit*>(control(QStringLiteral("FXNIB"))), &QLineEdit::textChanged, this, [this, mark](const QString& t) {
        mark();
        control(QStringLiteral("FXNIB"))->setToolTip(t);
    });
    for (const char* name : {"FXData_Socio", "FXData_Rescisao", "FXData_Obito", "FXData_Empresa", "FXData_Empresa_Rescisao",
                             "FXData_Categoria", "FXData_Situacao_Laboral"})
        connect(static_cast<QDateEdit*>(control(QLatin1String(name))), &QDateEdit::dateChanged, this, mark);
    // FXQuota_Tipo_ID is not in this list, nor are the FXDD_ dates in the one above, so changing
    // them does not mark the member as changed here.
    for (const char* name : {"FXBase_ID", "FXModo_Pagamento_ID", "FXEmpresa_ID", "FXCategoria_ID", "FXEquipamento_ID"})
        connect(static_cast<QComboBox*>(control(QLatin1String(name))), &QComboBox::currentIndexChanged, this, mark);
    // activated is sent only when the user picks an entry, whereas currentIndexChanged also
    // follows setCurrentIndex. With the latter, loading a member would run the handler as if the
    // user had chosen.
    connect(static_cast<QComboBox*>(control(QStringLiteral("FXSituacao_Laboral_ID"))), &QComboBox::activated, this,
            &frmInicial::FXSituacao_Laboral_ID_Click);
    // clicked rather than toggled, for the same reason: setChecked during loading does not send
    // it.
    connect(static_cast<QCheckBox*>(control(QStringLiteral("FXActivo"))), &QCheckBox::clicked, this, &frmInicial::FXActivo_Click);
    connect(static_cast<QToolButton*>(control(QStringLiteral("FXMutualidade"))), &QToolButton::clicked, this,
            &frmInicial::FXMutualidade_ButtonClick);
    connect(static_cast<QToolButton*>(control(QStringLiteral("FXSituacao_Laboral"))), &QToolButton::clicked, this,
            &frmInicial::FXSituacao_Laboral_ButtonClick);
    // itemChanged is sent for changes made by code too, and for each column. The tick is in column
    // 0, and m_fillingEvents keeps the filling of the list from being taken for the user's ticks.
    connect(m_listView2, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0 && !m_fillingEvents)
            ListView2_ItemCheck(item);
    });
    connect(static_cast<QPushButton*>(control(QStringLiteral("Command13"))), &QPushButton::clicked, this,
            [this] { m_boxes.access->AddUser(); });
    connect(static_cast<QPushButton*>(control(QStringLiteral("Command12"))), &QPushButton::clicked, this,
            [this] { m_boxes.access->AddGroup(); });
    connect(static_cast<QPushButton*>(control(QStringLiteral("Command11"))), &QPushButton::clicked, this,
            [this] { m_boxes.access->RemoveSelected(); });
    connect(static_cast<QPushButton*>(control(QStringLiteral("Command6"))), &QPushButton::clicked, this, &frmInicial::Command6_Click);
    connect(static_cast<QPushButton*>(control(QStringLiteral("Command5"))), &QPushButton::clicked, this, &frmInicial::Command5_Click);
    connect(static_cast<QPushButton*>(control(QStringLiteral("Command4"))), &QPushButton::clicked, this, &frmInicial::Command4_Click);
    connect(static_cast<QPushButton*>(control(QStringLiteral("Command3"))), &QPushButton::clicked, this, &frmInicial::Command3_Click);
    // the Delete key empties these fields; FXNo_Diverso2 also edits by its value kind
    for (const char* name : {"FXData_Socio", "FXBase_ID", "FXData_Rescisao", "FXModo_Pagamento_ID", "FXNIB", "FXData_Obito",
                             "FXNo_Diverso2", "FXData_Empresa", "FXData_Empresa_Rescisao", "FXCategoria_ID", "FXData_Categoria",
                             "FXSituacao_Laboral_ID", "FXData_Situacao_Laboral"})
        control(QLatin1String(name))->installEventFilter(this);
    wireQuotaTab();
}

int frmInicial::selectedTab() const
{
    // The form counts its tabs from 1 while Qt counts from 0; a tab bar without a current tab,
    // index -1, would give 0.
    return m_tabBar->currentIndex() + 1;
}

void frmInicial::selectTab(int k)
{
    // Qt sends no currentChanged when the index stays the same, so the load is run by hand here.
    // Otherwise setCurrentIndex sends the signal, and the connection in wire() does the rest. A
    // number outside 1 to 5 changes nothing.
    if (selectedTab() == k)
        TabStrip1_Click();
    else
        m_tabBar->setCurrentIndex(k - 1);
}

} // namespace qv::membership
