#include "table_cen1frm.h"
#include "appclock.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "gridcolumns.h"
#include "gridsearch.h"
#include "recordset.h"
#include "statformparts.h"


#include <QComboBox>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

Ttable_cen1Form::Ttable_cen1Form(QWidget* parent) : TtoolcommonForm(parent)
{
    setObjectName(QStringLiteral("table_cen1Form"));
    setWindowTitle(QStringLiteral("明細分類表"));

    for (TBitBtn* unused : {BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_delete})
        unused->hide();

    auto* header = new QVBoxLayout(Panel1);
    header->setContentsMargins(0, 0, 0, 0);
    const statform::PeriodPanel p =
        statform::period_panel(Panel1, QStringLiteral("Panel_search1"), QStringLiteral("查詢"));
    Panel_search1 = p.panel;
    DateTime1 = p.DateTime1;
    Time1 = p.Time1;
    DateTime2 = p.DateTime2;
    time2 = p.time2;
    Edit_station = p.Edit_station;
    BitBtn_stano = p.BitBtn_stano;
    BitBtn1 = p.BitBtn1;
    header->addWidget(Panel_search1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const statform::ResultTab t1 = statform::result_tab(
        this, PageControl1, QStringLiteral(" 統   計 "), statform::numbered_tab_names(1, 1, QStringLiteral("DBEh1")), 4);
    const statform::ResultTab t2 = statform::result_tab(
        this, PageControl1, QStringLiteral(" 明   細 "), statform::numbered_tab_names(2, 2, QStringLiteral("DBeh2")), 4);
    TabSheet1 = t1.page;
    DBEh1 = t1.grid;
    ADOQuery1 = t1.query;
    StatusBar1 = t1.status;
    GroupBox1 = t1.search;
    ComboBox11 = t1.search->combo;
    BitBtn11 = t1.search->button;
    TabSheet2 = t2.page;
    DBeh2 = t2.grid;
    ADOQuery2 = t2.query;
    StatusBar2 = t2.status;
    GroupBox2 = t2.search;
    ComboBox21 = t2.search->combo;
    BitBtn21 = t2.search->button;
    form_layout()->addWidget(PageControl1, 1);

    for (QTimer** timer : {&Timer1, &Timer2}) {
        *timer = new QTimer(this);
        (*timer)->setInterval(excel_delay_ms);
        (*timer)->setSingleShot(true);
    }
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2->setObjectName(QStringLiteral("Timer2"));

    for (int i = 0; i < 2; ++i) {
        connect(group_of(i), &statform::SearchGroup::search_requested, this, [this, i] { search_tab(i); });
        connect(grid_of(i), &DataGrid::title_clicked, this, [this, i](int column) { toggle_column_sort(grid_of(i), column); });
        connect(excel_timer_of(i), &QTimer::timeout, this, [this, i] { excel_timer(i); });
    }
    connect(BitBtn_excel, &QPushButton::clicked, this, [this] { BitBtn_excelClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

Ttable_cen1Form::~Ttable_cen1Form() = default;

DataGrid* Ttable_cen1Form::grid_of(int tab) const
{
    return tab == 0 ? DBEh1 : DBeh2;
}

RecordSet* Ttable_cen1Form::query_of(int tab) const
{
    return tab == 0 ? ADOQuery1 : ADOQuery2;
}

statform::SearchGroup* Ttable_cen1Form::group_of(int tab) const
{
    return tab == 0 ? GroupBox1 : GroupBox2;
}

QTimer* Ttable_cen1Form::excel_timer_of(int tab) const
{
    return tab == 0 ? Timer1 : Timer2;
}

QString Ttable_cen1Form::tab1_search_field(const QStringList& fields) const
{
    return GroupBox1->field(fields);
}

QString Ttable_cen1Form::tab2_search_field(const QStringList& fields) const
{
    return GroupBox2->field(fields);
}

void Ttable_cen1Form::DateTime1KeyPress(QWidget* field)
{
    statform::enter_moves_on(field);
}

void Ttable_cen1Form::FormShow()
{
    TtoolcommonForm::FormShow();
    TDataModule1* module = TDataModule1::instance();
    ADOQuery1_link = module ? &module->ADOConnection : nullptr;
    ADOQuery2_link = ADOQuery1_link;
    const QDate today = app_now().date();
    statform::set_period_value(DateTime1, Time1, today, QTime(0, 0));
    statform::set_period_value(DateTime2, time2, today, QTime(23, 59));
    PageControl1->setCurrentIndex(0);
}

bool Ttable_cen1Form::FormShortCut(const QKeyEvent& key)
{
    if (TtoolcommonForm::FormShortCut(key))
        return true;
    if (key.key() != Qt::Key_F3 || key.modifiers() != Qt::NoModifier)
        return false;
    const int shown = PageControl1->currentIndex();
    return shown >= 0 && group_of(shown)->focus_box(this);
}

void Ttable_cen1Form::BitBtn1Click()
{
    date1 = statform::period_value(DateTime1, Time1);
    date2 = statform::period_value(DateTime2, time2);
    PageControl1->setCurrentIndex(0);
}

void Ttable_cen1Form::BitBtn_excelClick()
{
    const int tab = PageControl1->currentIndex();
    if (tab < 0)
        return;
    const RecordSet* query = query_of(tab);
    if (!query->is_active() || query->is_empty())
        return;
    const QString file = statform::ask_excel_file(this);
    if (file.isEmpty())
        return;
    excel_file = file;
    excel_timer_of(tab)->start();
}

void Ttable_cen1Form::search_tab(int tab)
{
    const statform::SearchGroup* group = group_of(tab);
    grid_search::tab_search(group->combo, grid_of(tab), query_of(tab), group->field(tab == 0 ? tab1_fields : tab2_fields),
                            false);
}

void Ttable_cen1Form::excel_timer(int tab)
{
    excel_timer_of(tab)->stop();
    export_grid_xls(grid_of(tab), excel_file);
}
