/*
 * Asks, in a small modal dialog, which of two kinds a new record is. The constructor lays the
 * whole form out at fixed places given in twips; the answer leaves through Cancelar and the state
 * of the two options. AskContactKind shows the dialog, waits for exec() to return and turns those
 * two into one optional value.
 */
#include "frmnovo.h"
#include "vbruntime.h"
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace qv::contacts {

namespace {

int px(int twips) { return qv::TwipsToPixels(twips); }

/** The band's picture: a person beside a building, the two kinds of contact. */
QPixmap kindsPicture(const QPalette& palette)
{
    QPixmap p(px(900), px(810));
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The drawing uses a grid 60 units wide, u being the pixels in one unit. The 900 x 810 shape
    // makes it 54 units high, and building and person both end at unit 52, so they stand on one
    // ground line.
    const qreal u = p.width() / 60.0;
    g.setPen(Qt::NoPen);
    g.setBrush(palette.color(QPalette::Mid));
    g.drawRect(QRectF(34 * u, 12 * u, 20 * u, 40 * u)); // the building
    g.setBrush(palette.color(QPalette::Base));
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col)
            g.drawRect(QRectF((38 + col * 8) * u, (16 + row * 9) * u, 4 * u, 5 * u));
    g.setBrush(palette.color(QPalette::Highlight));
    g.drawEllipse(QRectF(10 * u, 10 * u, 14 * u, 14 * u)); // the person
    g.drawRoundedRect(QRectF(6 * u, 27 * u, 22 * u, 25 * u), 8 * u, 8 * u);
    return p;
}

} // namespace

frmNovo::frmNovo(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // a fixed tool window, centred over its owner when shown
    setObjectName(QStringLiteral("frmNovo"));
    setWindowTitle(QStringLiteral("Novo Registo"));
    setModal(true);
    setFixedSize(px(6150), px(3015));
    auto* band = new QLabel(this);
    band->setObjectName(QStringLiteral("Picture1"));
    band->setGeometry(0, 0, px(6150), px(975));
    band->setAutoFillBackground(true);
    band->setBackgroundRole(QPalette::Base);
    band->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    band->setContentsMargins(px(240), 0, 0, 0);
    band->setPixmap(kindsPicture(palette()));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(px(120), px(1035), px(5910), px(1380));
    // Being children of the frame, the two options exclude each other and take their places from
    // its corner, not the dialog's.
    Option1 = new QRadioButton(QStringLiteral("Contacto Singular"), frame);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setGeometry(px(1035), px(405), px(3975), px(315));
    Option2 = new QRadioButton(QStringLiteral("Contacto Institucional"), frame);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setGeometry(px(1035), px(900), px(3975), px(315));
    Option1->setChecked(true);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(px(3240), px(2520), px(1365), px(375));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(px(4680), px(2520), px(1365), px(375));
    // Cancelar is set again here because an earlier cancel of the same dialog would have left it
    // true.
    connect(Command1, &QPushButton::clicked, this, [this] {
        Cancelar = false;
        hide();
        done(Accepted);
    });
    connect(Command2, &QPushButton::clicked, this, &frmNovo::reject);
    Option1->setFocus();
}

// Qt comes here for Escape and the close box too, so every cancel sets the flag, not just
// Command2.
void frmNovo::reject()
{
    Cancelar = true;
    QDialog::reject();
}

std::optional<bool> AskContactKind(QWidget* parent)
{
    frmNovo dlg(parent);
    dlg.exec();
    if (dlg.Cancelar)
        return std::nullopt;
    // Reached only after the cancel test, since the options keep their state on a cancel. One
    // option is always checked, so Option2 unchecked means a person.
    return !dlg.Option2->isChecked();
}

} // namespace qv::contacts
