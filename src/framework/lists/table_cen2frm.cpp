#include "table_cen2frm.h"
#include "appclock.h"
#include "bitbtn.h"
#include "comboboxlist.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "gridcolumns.h"
#include "gridsearch.h"
#include "qbuttonedit.h"
#include "recordset.h"
#include "statformparts.h"
#include "tabletoolfrm.h"


#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

Ttable_cen2Form::Ttable_cen2Form(QWidget* parent) : TtoolcommonForm(parent)
{
    setObjectName(QStringLiteral("table_cen2Form"));

    BitBtn_save->hide();

    // The query panel.
    Panel8 = new QFrame;
    Panel8->setObjectName(QStringLiteral("Panel8"));
    auto* top = new QHBoxLayout(Panel8);
    top->setContentsMargins(6, 4, 6, 4);
    PageControl1 = new QTabWidget(Panel8);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* grid = new QGridLayout(TabSheet1);
    const auto label = [this, grid](const char* name, const QString& text, int row, int column) {
        auto* l = new QLabel(text, TabSheet1);
        l->setObjectName(QString::fromLatin1(name));
        grid->addWidget(l, row, column);
    };
    label("Label1", QStringLiteral("起始時間"), 0, 0);
    DateTime_11 = statform::date_picker(TabSheet1, QStringLiteral("DateTime_11"));
    time_11 = statform::time_picker(TabSheet1, QStringLiteral("time_11"));
    grid->addWidget(DateTime_11, 0, 1);
    grid->addWidget(time_11, 0, 2);
    label("Label2", QStringLiteral("終止時間"), 1, 0);
    DateTime_22 = statform::date_picker(TabSheet1, QStringLiteral("DateTime_22"));
    time_22 = statform::time_picker(TabSheet1, QStringLiteral("time_22"));
    grid->addWidget(DateTime_22, 1, 1);
    grid->addWidget(time_22, 1, 2);
    label("Label3", QStringLiteral("站    點"), 0, 3);
    ButtonEdit_station1 = new TButtonEdit(TabSheet1);
    ButtonEdit_station1->setObjectName(QStringLiteral("ButtonEdit_station1"));
    ButtonEdit_station2 = new TButtonEdit(TabSheet1);
    ButtonEdit_station2->setObjectName(QStringLiteral("ButtonEdit_station2"));
    grid->addWidget(ButtonEdit_station1, 0, 4);
    grid->addWidget(ButtonEdit_station2, 0, 5);
    label("Label4", QStringLiteral("其    他"), 1, 3);
    label("Label5", QStringLiteral("類    型"), 1, 4);
    Combobox_type1 = new TComboboxlist(TabSheet1);
    Combobox_type1->setObjectName(QStringLiteral("Combobox_type1"));
    grid->addWidget(Combobox_type1, 1, 5);
    grid->setColumnStretch(6, 1);
    PageControl1->addTab(TabSheet1, QStringLiteral("按運單時間查詢"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* numbers = new QVBoxLayout(TabSheet2);
    Memo = new QPlainTextEdit(TabSheet2);
    Memo->setObjectName(QStringLiteral("Memo"));
    numbers->addWidget(Memo);
    PageControl1->addTab(TabSheet2, QStringLiteral("按運單號碼查詢"));
    top->addWidget(PageControl1, 1);
    BitBtn3 = new TBitBtn(QStringLiteral("查詢"), Panel8);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    top->addWidget(BitBtn3, 0, Qt::AlignBottom);

    // The results.
    PageControl2 = new QTabWidget;
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    const statform::ResultTab t1 =
        statform::result_tab(this, PageControl2, QStringLiteral(" 統   計 "),
                             statform::numbered_tab_names(3, 1, QStringLiteral("DBEh1")), status_panels);
    const statform::ResultTab t2 =
        statform::result_tab(this, PageControl2, QStringLiteral(" 明   細 "),
                             statform::numbered_tab_names(4, 2, QStringLiteral("DBeh2")), status_panels);
    TabSheet3 = t1.page;
    DBEh1 = t1.grid;
    ADOQuery1 = t1.query;
    StatusBar1 = t1.status;
    GroupBox1 = t1.search;
    ComboBox11 = t1.search->combo;
    BitBtn11 = t1.search->button;
    TabSheet4 = t2.page;
    DBeh2 = t2.grid;
    ADOQuery2 = t2.query;
    StatusBar2 = t2.status;
    GroupBox2 = t2.search;
    ComboBox21 = t2.search->combo;
    BitBtn21 = t2.search->button;
    // The footer row sits right under its grid.
    DBEh1_footer = new statform::GridFooter(DBEh1, TabSheet3);
    DBEh1_footer->setObjectName(QStringLiteral("DBEh1_footer"));
    static_cast<QVBoxLayout*>(TabSheet3->layout())->insertWidget(1, DBEh1_footer);
    DBeh2_footer = new statform::GridFooter(DBeh2, TabSheet4);
    DBeh2_footer->setObjectName(QStringLiteral("DBeh2_footer"));
    static_cast<QVBoxLayout*>(TabSheet4->layout())->insertWidget(1, DBeh2_footer);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(Panel8);
    Splitter1->addWidget(PageControl2);
    Splitter1->setStretchFactor(1, 1);
    form_layout()->addWidget(Splitter1, 1);

    Timer22 = new QTimer(this);
    Timer22->setObjectName(QStringLiteral("Timer22"));
    Timer22->setInterval(detail_delay_ms);
    Timer22->setSingleShot(true);

    for (int i = 0; i < 2; ++i) {
        connect(group_of(i), &statform::SearchGroup::search_requested, this, [this, i] {
            const statform::SearchGroup* group = group_of(i);
            find_in_grid(group->combo, grid_of(i), search_field(i, i == 0 ? tab1_fields : tab2_fields));
        });
        connect(grid_of(i), &DataGrid::title_clicked, this, [this, i](int column) { toggle_column_sort(grid_of(i), column); });
    }
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn_excel, &QPushButton::clicked, this, [this] { BitBtn_excelClick(); });
    connect(Timer22, &QTimer::timeout, this, [this] { Timer22Timer(); });
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            Timer22->start();
    });
}

Ttable_cen2Form::~Ttable_cen2Form() = default;

DataGrid* Ttable_cen2Form::grid_of(int tab) const
{
    return tab == 0 ? DBEh1 : DBeh2;
}

statform::SearchGroup* Ttable_cen2Form::group_of(int tab) const
{
    return tab == 0 ? GroupBox1 : GroupBox2;
}

QString Ttable_cen2Form::search_field(int tab, const QStringList& fields) const
{
    return tab == 0 || tab == 1 ? group_of(tab)->field(fields) : QString();
}

bool Ttable_cen2Form::not_in_history(const QString& text, const QComboBox* combo)
{
    return grid_search::not_in_history(text, combo);
}

bool Ttable_cen2Form::find_in_grid(QComboBox* combo, DataGrid* grid, const QString& field)
{
    return grid_search::history_search(combo, grid, field);
}

void Ttable_cen2Form::FormShow()
{
    TtoolcommonForm::FormShow();
    TDataModule1* module = TDataModule1::instance();
    ADOQuery1_link = module ? &module->ADOConnection : nullptr;
    ADOQuery2_link = ADOQuery1_link;
    PageControl1->setCurrentIndex(0);
    PageControl2->setCurrentIndex(0);
    const QDate today = app_now().date();
    statform::set_period_value(DateTime_11, time_11, today, QTime(0, 0, 0));
    statform::set_period_value(DateTime_22, time_22, today, QTime(23, 59, 59));
    if (DateTime_11->isVisibleTo(this) && DateTime_11->isEnabled())
        DateTime_11->setFocus(Qt::OtherFocusReason);
}

bool Ttable_cen2Form::FormShortCut(const QKeyEvent& key)
{
    if (TtoolcommonForm::FormShortCut(key))
        return true;
    if (key.key() != Qt::Key_F3 || key.modifiers() != Qt::NoModifier)
        return false;
    const int shown = PageControl2->currentIndex();
    return shown >= 0 && group_of(shown)->focus_box(this);
}

void Ttable_cen2Form::BitBtn3Click()
{
    PageControl2->setCurrentIndex(0);
}

void Ttable_cen2Form::Timer22Timer()
{
    Timer22->stop();
    ADOQuery2->close();
}

void Ttable_cen2Form::BitBtn_excelClick()
{
    const int shown = PageControl2->currentIndex();
    if (shown >= 0)
        run_excel_format_dialog(grid_of(shown), windowTitle(), this);
}
