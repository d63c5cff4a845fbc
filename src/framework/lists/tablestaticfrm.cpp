#include "tablestaticfrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "statformparts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QVBoxLayout>

TtablestaticForm::TtablestaticForm(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(QStringLiteral("tablestaticForm"));
    setWindowTitle(QStringLiteral("統計"));

    auto* header = new QVBoxLayout(Panel1);
    header->setContentsMargins(0, 0, 0, 0);
    const statform::PeriodPanel p = statform::period_panel(Panel1, QStringLiteral("Panel9"), QStringLiteral("統計"));
    Panel9 = p.panel;
    Label1 = p.Label1;
    DateTime1 = p.DateTime1;
    Time1 = p.Time1;
    Label2 = p.Label2;
    DateTime2 = p.DateTime2;
    time2 = p.time2;
    Label3 = p.Label3;
    Edit_station = p.Edit_station;
    BitBtn_stano = p.BitBtn_stano;
    header->addWidget(Panel9);
    BitBtn1 = p.BitBtn1;
    StatusBar2 = new QStatusBar(this);
    StatusBar2->setObjectName(QStringLiteral("StatusBar2"));
    StatusBar2->hide();
    form_layout()->addWidget(StatusBar2);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn_searchClick(); });
    // The search bar's button belongs to the grid search, not to 統計.
    disconnect(BitBtn_search, &QPushButton::clicked, this, nullptr);
    connect(BitBtn_search, &QPushButton::clicked, this, &TtablestaticForm::grid_searchClick);
}

TtablestaticForm::~TtablestaticForm() = default;

void TtablestaticForm::DateTime1KeyPress(QWidget* field)
{
    statform::enter_moves_on(field);
}

void TtablestaticForm::FormShow()
{
    TtabletoolForm::FormShow();
    const QDate today = app_now().date();
    statform::set_period_value(DateTime1, Time1, today.addDays(-1), QTime(8, 0));
    statform::set_period_value(DateTime2, time2, today, QTime(8, 0));
    DateTime1->setFocus(Qt::OtherFocusReason);
}

void TtablestaticForm::BitBtn_searchClick()
{
    date1 = statform::period_value(DateTime1, Time1);
    date2 = statform::period_value(DateTime2, time2);
}

void TtablestaticForm::grid_searchClick()
{
    find_in_grid(ComboBox_search, DBEh, search_field());
}

bool TtablestaticForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == ComboBox_search || watched == ComboBox_search->lineEdit()) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            grid_searchClick();
            return true;
        }
    }
    return TtabletoolForm::eventFilter(watched, event);
}
