/*
 * Collects up to two replacement values, each behind its own tick box, and passes them to the
 * callback given at construction. Toggling a box clears its field and sets whether it can be
 * edited; the event filter turns a focus-out into the format check, and the update click looks at
 * both boxes before it calls back. That click tests only for empty text, because a text of the
 * wrong format has already been cleared when its field lost the focus.
 */
#include "c_cocustom_updatedlg.h"

#include "edithelpers.h"
#include "namedcontrol.h"
#include "seam.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

Tc_cocustom_updatedialog::Tc_cocustom_updatedialog(Change change, QWidget* parent)
    : TdialogForm(parent), change_(std::move(change))
{
    setObjectName(QStringLiteral("c_cocustom_updatedialog"));
    setWindowTitle(QStringLiteral("批量資料修改"));

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(12, 10, 12, 6);
    CheckBox_flightno = make_control<QCheckBox>(Panel1, "CheckBox_flightno", QStringLiteral("航 班 號"));
    Edit_flight_no = make_control<QLineEdit>(Panel1, "Edit_flight_no");
    CheckBox_flight_manino = make_control<QCheckBox>(Panel1, "CheckBox_flight_manino", QStringLiteral("提單主號"));
    Edit_flight_manino = make_control<QLineEdit>(Panel1, "Edit_flight_manino");
    grid->addWidget(CheckBox_flightno, 0, 0);
    grid->addWidget(Edit_flight_no, 0, 1);
    grid->addWidget(CheckBox_flight_manino, 1, 0);
    grid->addWidget(Edit_flight_manino, 1, 1);
    grid->setColumnMinimumWidth(1, 180);
    // Both boxes start unticked and toggled() fires only on a change, so the fields have to be
    // disabled here to match.
    for (QLineEdit* e : {Edit_flight_no, Edit_flight_manino}) {
        e->setEnabled(false);
        e->installEventFilter(this);
    }
    connect(CheckBox_flightno, &QCheckBox::toggled, this,
            [this](bool on) { toggled(CheckBox_flightno, Edit_flight_no, on); });
    connect(CheckBox_flight_manino, &QCheckBox::toggled, this,
            [this](bool on) { toggled(CheckBox_flight_manino, Edit_flight_manino, on); });

    BitBtn_update = make_button(this, "BitBtn_update", QStringLiteral("修改"));
    BitBtn_cancel = make_button(this, "BitBtn_cancel", QStringLiteral("取消"));
    add_button_row({BitBtn_update, BitBtn_cancel}, true);
    connect(BitBtn_update, &QPushButton::clicked, this, &Tc_cocustom_updatedialog::BitBtn_updateClick);
    connect(BitBtn_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

Tc_cocustom_updatedialog::~Tc_cocustom_updatedialog() = default;

void Tc_cocustom_updatedialog::toggled(QCheckBox*, QLineEdit* edit, bool on)
{
    // Cleared in both directions, so ticking a box again starts blank. The field is enabled before
    // setFocus because a disabled widget does not take the focus.
    edit->clear();
    edit->setEnabled(on);
    if (on)
        edit->setFocus(Qt::OtherFocusReason);
}

bool Tc_cocustom_updatedialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == Edit_flight_no || watched == Edit_flight_manino))
        field_left(static_cast<QLineEdit*>(watched));
    return TdialogForm::eventFilter(watched, event);
}

void Tc_cocustom_updatedialog::field_left(QLineEdit* edit)
{
    // Unticking clears the field before disabling it, so a focus-out caused by the disabling has
    // nothing to check.
    if (!edit->isEnabled())
        return;
    const bool flight = edit == Edit_flight_no;
    if (check_edit_format_rule(flight ? QStringLiteral("FLIGHT_NO") : QStringLiteral("FLIGHT_MANINO"), edit))
        return;
    seam::warning(this, flight ? text_bad_flight : text_bad_manino);
    edit->clear();
}

void Tc_cocustom_updatedialog::BitBtn_updateClick()
{
    const bool flight = CheckBox_flightno->isChecked();
    const bool manino = CheckBox_flight_manino->isChecked();
    // Trimmed as in the call below, so a field of blanks counts as empty.
    if (flight && Edit_flight_no->text().trimmed().isEmpty()) {
        seam::warning(this, text_no_flight);
        Edit_flight_no->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (manino && Edit_flight_manino->text().trimmed().isEmpty()) {
        seam::warning(this, text_no_manino);
        Edit_flight_manino->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!flight && !manino) {
        seam::warning(this, text_nothing);
        return;
    }
    // An empty std::function would throw when called. With only the flight box ticked and " AB123
    // " typed, the callback gets "AB123" and a null QString.
    if (change_)
        change_(flight ? Edit_flight_no->text().trimmed() : QString(),
                manino ? Edit_flight_manino->text().trimmed() : QString());
}
