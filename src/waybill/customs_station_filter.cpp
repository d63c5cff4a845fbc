/*
 * Keeps code_ and name_ in step with what the edit shows: the login rule or the lookup sets them,
 * leaving the field checks the text against the name, and query_code hands the code to the list
 * query. apply_login_rule has to run before the first query, because a new filter is empty and an
 * empty one means every station. An emptied field clears both values together.
 */
#include "customs_station_filter.h"

#include "bitbtn.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "listonly.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"

#include <QLabel>

CustomsStationFilter::CustomsStationFilter(QWidget* page)
    : QObject(page),
      Label_station(make_control<QLabel>(page, "Label_station", QStringLiteral("站    點"))),
      Edit_station1(make_control<TEdit_new>(page, "Edit_station1")),
      BitBtn_station1(make_button<TBitBtn>(page, "BitBtn_station1", QStringLiteral("...")))
{
    // Clicking the button leaves the cursor in the edit, so the click does not itself count as
    // leaving the field.
    BitBtn_station1->setFocusPolicy(Qt::NoFocus);
    BitBtn_station1->setFixedWidth(24);
    connect(BitBtn_station1, &QPushButton::clicked, this, &CustomsStationFilter::pick);
    connect(Edit_station1, &TEdit_new::exited, this, &CustomsStationFilter::left);
}

void CustomsStationFilter::apply_login_rule()
{
    const LoginValues& l = login();
    const bool centre = l.login_station_type == QLatin1String("2");
    if (!centre) {
        code_ = l.login_station_code;
        name_ = l.login_station_name;
        Edit_station1->setText(name_);
    }
    Edit_station1->setEnabled(centre);
    BitBtn_station1->setEnabled(centre);
}

void CustomsStationFilter::pick()
{
    // F4 reaches this too, so the disabled button is what holds a non-centre login to its own
    // station.
    if (!BitBtn_station1->isEnabled())
        return;
    pick_into_edit(Edit_station1, code_, name_, station_lookup);
    focus_field(Edit_station1);
}

void CustomsStationFilter::left()
{
    if (!Edit_station1->isEnabled())
        return;
    const QString text = Edit_station1->text().trimmed();
    if (text != Edit_station1->text())
        Edit_station1->setText(text);
    if (text.isEmpty()) {
        code_.clear();
        name_.clear();
        return;
    }
    // The match is exact: a name typed just as the lookup gave it passes, a part of it does not.
    if (text != name_)
        take_focus_back(Edit_station1);
}

// Tests the text, not code_, since the field may be emptied while the cursor is still in it and
// left() has not run.
QString CustomsStationFilter::query_code() const
{
    return Edit_station1->text().trimmed().isEmpty() ? QString() : code_;
}
