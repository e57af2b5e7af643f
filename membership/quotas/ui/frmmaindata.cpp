/*
 * Asks for a single date in a small modal dialog and returns it. The OK button, Escape and the
 * close box all end in close(), and closeEvent turns that into a hide while the dialog is showing.
 * Hiding ends exec() but keeps the widgets alive, so AskDateDialog can still read the picker
 * before it deletes the dialog.
 */
#include "frmmaindata.h"
#include "datebox.h"
#include "modresize.h"
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace qv::membership::dues {

frmMainData::frmMainData(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmMainData"));
    setWindowTitle(QStringLiteral("Data"));
    ProportionalResize::SetGeometry(this, TwipsRect{0, 0, 4260, 2100});
    setFixedSize(size());
    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("Frame1"));
    band->setStyleSheet(QStringLiteral("#Frame1 { background: #1f3f6f; }"));
    ProportionalResize::SetGeometry(band, TwipsRect{0, 0, 4260, 600});
    // "Evento" and the other texts are defaults that AskDateDialog overwrites before showing.
    Label1 = new QLabel(QStringLiteral("Evento"), band);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f(QStringLiteral("Arial"), 9);
    f.setBold(true);
    Label1->setFont(f);
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    ProportionalResize::SetGeometry(Label1, TwipsRect{240, 180, 3800, 285});
    Label2 = new QLabel(QStringLiteral("Data:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ProportionalResize::SetGeometry(Label2, TwipsRect{240, 870, 1200, 285});
    DTPicker1 = qv::NewDateTimeBox(this);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    DTPicker1->setCalendarPopup(true);
    ProportionalResize::SetGeometry(DTPicker1, TwipsRect{1500, 825, 2500, 330});
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ProportionalResize::SetGeometry(ok, TwipsRect{2520, 1500, 1500, 420});
    connect(ok, &QPushButton::clicked, this, &frmMainData::Command1_Click);
}

void frmMainData::Command1_Click()
{
    close();
}

// Nothing here calls accept(), so the result of exec() does not tell OK from Escape.
void frmMainData::reject()
{
    close(); // Escape behaves as the close box: the date is taken
}

void frmMainData::closeEvent(QCloseEvent* e)
{
    // The base handler is reached only once the dialog is hidden. Passing it a visible dialog
    // would call reject(), which calls close() again.
    if (isVisible()) {
        hide(); // ends the modal show; the caller reads the picker
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

QDate AskDateDialog(QWidget* owner, const QString& label, const QString& caption, const QString& prompt, const QDate& start)
{
    // The dialog is a child of owner, so it can be destroyed while exec() runs its event loop. The
    // QPointer then turns null and the start date is returned.
    QPointer<frmMainData> d = new frmMainData(owner);
    d->Label1->setText(label);
    d->setWindowTitle(caption);
    d->Label2->setText(prompt);
    d->DTPicker1->setDate(start);
    d->exec();
    if (!d)
        return start;
    const QDate picked = d->DTPicker1->date();
    // A hidden dialog would otherwise stay allocated until its owner goes, one more for each call.
    delete d.data();
    return picked;
}

} // namespace qv::membership::dues
