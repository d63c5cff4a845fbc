/*
 * Adds scan kind, counterpart, station and operator fields to the first page of the inherited
 * query window, and keeps them consistent. A change of kind goes through kind_index to apply_kind,
 * which leaves at most one counterpart edit enabled; counterpart_code relies on that to find the
 * value to filter by. Derived windows read these fields in their own query step. Each reset of
 * ADOQuery refreshes the count label through the virtual count_text.
 */
#include "yw_oper_searchfrm.h"

#include "loginvalues.h"
#include "lookuplaunch.h"
#include "monitorrules.h"
#include "namedcontrol.h"
#include "qbuttonedit.h"
#include "recordset.h"
#include "yw_oper_pod.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace {

TButtonEdit* button_edit(QWidget* parent, const char* name, int list_kind)
{
    auto* edit = make_control<TButtonEdit>(parent, name);
    // The edit is also the connection's context object, so the connection ends with it and the
    // captured pointer cannot dangle.
    QObject::connect(edit, &TButtonEdit::OnButtonClick, edit, [edit, list_kind] {
        pick_into_button_edit(edit, list_kind);
    });
    return edit;
}

}  // namespace

Tyw_oper_searchform::Tyw_oper_searchform(QWidget* parent, bool with_kinds, bool with_forecast)
    : Ttablemaniform(parent)
{
    setObjectName(QStringLiteral("yw_oper_searchform"));
    setWindowTitle(QStringLiteral("運務掃描查詢類"));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet1), QStringLiteral("按掃描時間查詢"));

    auto* page = qobject_cast<QGridLayout*>(TabSheet1->layout());
    ComboBox_type = make_control<QComboBox>(TabSheet1, "ComboBox_type");
    ComboBox_type->setEditable(false);
    GroupBox_ctr = make_control<QGroupBox>(TabSheet1, "GroupBox_ctr");
    GroupBox_ctr->setTitle(QStringLiteral("來源/去向"));
    ButtonEdit_station1 = button_edit(GroupBox_ctr, "ButtonEdit_station1", 8);
    ButtonEdit_station2 = button_edit(GroupBox_ctr, "ButtonEdit_station2", 1);
    ButtonEdit_station3 = button_edit(GroupBox_ctr, "ButtonEdit_station3", 1);
    ButtonEdit_station4 = button_edit(GroupBox_ctr, "ButtonEdit_station4", 3);
    auto* counterparts = new QGridLayout(GroupBox_ctr);
    const std::pair<const char*, TButtonEdit*> ctr[] = {
        {"收件名稱", ButtonEdit_station1},
        {"下一站點", ButtonEdit_station2},
        {"上一站點", ButtonEdit_station3},
        {"派 件 員", ButtonEdit_station4},
    };
    // Two pairs of label and edit to a row: i = 1 lands in row 0, columns 2 and 3; i = 2 in row 1,
    // columns 0 and 1.
    for (int i = 0; i < 4; ++i) {
        counterparts->addWidget(new QLabel(QString::fromUtf8(ctr[i].first), GroupBox_ctr), i / 2, (i % 2) * 2);
        counterparts->addWidget(ctr[i].second, i / 2, (i % 2) * 2 + 1);
    }
    ButtonEdit_station5 = button_edit(TabSheet1, "ButtonEdit_station5", 1);
    ButtonEdit_station6 = button_edit(TabSheet1, "ButtonEdit_station6", 2);
    Label_count = make_control<QLabel>(TabSheet1, "Label_count", QStringLiteral("0"));
    Label_pc = make_control<QLabel>(TabSheet1, "Label_pc", QStringLiteral("0"));
    Label_pc->hide();
    page->addWidget(new QLabel(QStringLiteral("掃描類型"), TabSheet1), 0, 3);
    page->addWidget(ComboBox_type, 0, 4);
    page->addWidget(new QLabel(QStringLiteral("掃描站點"), TabSheet1), 1, 3);
    page->addWidget(ButtonEdit_station5, 1, 4);
    page->addWidget(new QLabel(QStringLiteral("操 作 員"), TabSheet1), 2, 3);
    page->addWidget(ButtonEdit_station6, 2, 4);
    page->addWidget(GroupBox_ctr, 0, 5, 3, 1);
    page->addWidget(Label_count, 2, 0, 1, 3);
    page->setColumnStretch(6, 1);

    // The lists end in a carriage return; SkipEmptyParts keeps a blank entry out of the combo box.
    QStringList items;
    if (with_kinds)
        items << Tyw_oper_pod::status_kind_items().split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    if (with_forecast)
        items << Tyw_oper_pod::forecast_kind_items().split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    ComboBox_type->addItems(items);
    // With the nine status kinds this selects 收件入庫; with the forecast alone it selects 到件預報, the
    // single item.
    ComboBox_type->setCurrentIndex(items.size() >= 2 ? 1 : 0);
    // The change signal is connected only below, so the initial kind has to be applied by hand.
    apply_kind(kind_index(ComboBox_type->currentText()));
    connect(ComboBox_type, &QComboBox::currentTextChanged, this,
            [this](const QString& kind) { apply_kind(kind_index(kind)); });

    // The label is refreshed from the signal and not from the constructor, so a derived count_text
    // is in place by the time it is called.
    connect(ADOQuery, &RecordSet::reset, this, [this] { show_count(); });
}

Tyw_oper_searchform::~Tyw_oper_searchform() = default;

int Tyw_oper_searchform::kind_index(const QString& kind)
{
    // 收件入庫 is four characters long, so 收件入庫-代理 and 收件入庫-外務 match by prefix as well.
    if (kind == QStringLiteral("取件") || kind.left(4) == QStringLiteral("收件入庫"))
        return 1;
    if (kind == QStringLiteral("出貨"))
        return 2;
    if (kind == QStringLiteral("到件"))
        return 3;
    if (kind == QStringLiteral("派件"))
        return 4;
    if (kind == QStringLiteral("到件預報"))
        return 5;
    // 自提, 簽收, 轉單, 一票多件 and an empty text end here and get no counterpart.
    return 6;
}

void Tyw_oper_searchform::apply_kind(int index)
{
    // The arrival forecast shares the 上一站點 edit with 到件. Index 6 matches none of the positions 1
    // to 4, so all four edits go off.
    const int on = index == 5 ? 3 : index;
    int i = 1;
    for (TButtonEdit* edit : {ButtonEdit_station1, ButtonEdit_station2, ButtonEdit_station3, ButtonEdit_station4}) {
        const bool enabled = i++ == on;
        // Text, code and name are emptied together, so no old code stays behind an empty field.
        // The edit that stays on is not touched: switching from 到件 to 到件預報 keeps the chosen
        // station.
        if (!enabled) {
            edit->clear();
            edit->strcurrstano.clear();
            edit->strcurrstation.clear();
        }
        edit->setEnabled(enabled);
    }
}

void Tyw_oper_searchform::FormShow()
{
    Ttablemaniform::FormShow();
    PageControl1->setCurrentWidget(TabSheet1);
    const LoginValues& l = login();
    // All three parts are set because queries filter by strcurrstano while the user sees the text;
    // setting the text alone would leave the code out of step.
    ButtonEdit_station5->setText(l.login_station_name);
    ButtonEdit_station5->strcurrstation = l.login_station_name;
    ButtonEdit_station5->strcurrstano = l.login_station_code;
    ButtonEdit_station5->setEnabled(monitor::may_choose_station(monitor::StationRule::Centre, l));
}

QString Tyw_oper_searchform::counterpart_code() const
{
    // The text only tells whether a counterpart was given; the stored code is returned.
    for (TButtonEdit* edit : {ButtonEdit_station1, ButtonEdit_station2, ButtonEdit_station3, ButtonEdit_station4})
        if (edit->isEnabled() && !edit->text().trimmed().isEmpty())
            return edit->strcurrstano;
    return {};
}

QString Tyw_oper_searchform::count_text(int rows) const { return QString::number(rows); }

void Tyw_oper_searchform::show_count()
{
    // A closed query counts as 0 without being asked for its rows.
    const int rows = ADOQuery->is_active() ? ADOQuery->record_count() : 0;
    Label_count->setText(count_text(rows));
    if (!ADOQuery->is_active())
        Label_pc->setText(QStringLiteral("0"));
}
