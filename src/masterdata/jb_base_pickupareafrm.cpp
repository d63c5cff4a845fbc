/*
 * Lists pickup areas and, in a column to the right, either the customers or the couriers of one
 * area. ADOQuery holds the areas, ADOQuery2 the customers and ADOQuery_sector the couriers;
 * open_panel fills one of the latter two from the current area row, and close_panel empties it.
 * Dialogs do the editing: the customer dialogs save through a callback into save_area_customer,
 * while the courier dialogs get the record set and the user id directly. Record sets are closed
 * after a failed read, and the handlers check is_active before they use a row, so a failed load
 * shows as an empty list with a zero count.
 */
#include "jb_base_pickupareafrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "gridcolumns.h"
#include "jb_base_pickuparea_altersectordlg.h"
#include "jb_base_pickuparea_insertcustdlg.h"
#include "jb_base_pickuparea_insertcustdlg2.h"
#include "jb_base_pickuparea_insertemployeenewdlg.h"
#include "jb_base_pickupareainsertdlg.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "pickuparea_queries.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "seam.h"
#include "tlinkserver_status.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The cut-off column shows only the time of day.
class AreaListModel : public RecordSetModel {
public:
    using RecordSetModel::RecordSetModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        QVariant shown = RecordSetModel::data(index, role);
        // Only the displayed text is shortened; other roles keep the full value from the base
        // model.
        if (role == Qt::DisplayRole && column_field(index.column()).compare(QLatin1String("dateend"), Qt::CaseInsensitive) == 0) {
            // "yyyy/MM/dd HH:mm:ss"
            const QString text = shown.toString();
            // Sixteen characters are needed to reach the minutes: in "yyyy/MM/dd 17:30:00"
            // position 11 starts the time, so five characters give "17:30". Shorter text, such as
            // an empty cut-off, is shown as it is.
            if (text.size() >= 16)
                shown = text.mid(11, 5);
        }
        return shown;
    }
};

// The layout (of `layout` or one nested in it) that holds `widget`.
QBoxLayout* layout_holding(QLayout* layout, QWidget* widget)
{
    // Items that are plain widgets have no layout, so the recursion passes null here and ends.
    // This also means that a layout set on a child widget is not searched.
    if (!layout)
        return nullptr;
    // If the widget sits directly in a layout that is not a box, the cast yields null; the caller
    // needs a QBoxLayout to insert beside the widget.
    if (layout->indexOf(widget) >= 0)
        return qobject_cast<QBoxLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        if (QBoxLayout* found = layout_holding(layout->itemAt(i)->layout(), widget))
            return found;
    }
    return nullptr;
}

DataGrid* panel_grid(QWidget* parent, const char* name, RecordSet* rows, const QList<GridColumn>& columns)
{
    auto* grid = make_control<DataGrid>(parent, name);
    grid->set_record_set(rows);
    grid->set_columns(columns);
    // The grid is also the context object, so the connection ends with it and the captured pointer
    // is not used after its deletion. The check inside ignores title clicks while the list is
    // closed, before the first load or after a failed one.
    QObject::connect(grid, &DataGrid::title_clicked, grid, [grid](int column) {
        if (grid->record_set() && grid->record_set()->is_active())
            toggle_column_sort(grid, column);
    });
    return grid;
}

}  // namespace

Tjb_base_PickupAreaform::Tjb_base_PickupAreaform(QWidget* parent) : Ttablemaniform(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    BitBtn_save->hide();
    BitBtn_print->hide();
    // The waybill query pages of the base and the search bar have nothing
    // to search here.
    Panel8->hide();
    Panel2->hide();
    // 刷新 is shown, as on the stations' screens, but reads nothing.
    BitBtn_refresh->show();
    BitBtn_refresh->setEnabled(false);
    Label106->show();
    Label_count->show();

    BitBtn_stat = make_button<TBitBtn>(Panel5, "BitBtn_stat", QStringLiteral("客戶"));
    BitBtn9 = make_button<TBitBtn>(Panel5, "BitBtn9", QStringLiteral("外務員"));
    // Both buttons go in at the same index, the right-hand one first. With 刪除 at 3, BitBtn9 is
    // placed at 4, then BitBtn_stat takes 4 and pushes BitBtn9 to 5, giving delete, 客戶, 外務員.
    const int after_delete = toolbar_layout()->indexOf(BitBtn_delete) + 1;
    toolbar_layout()->insertWidget(after_delete, BitBtn9);
    toolbar_layout()->insertWidget(after_delete, BitBtn_stat);

    DBEh->use_model(new AreaListModel(DBEh));
    DBEh->set_columns({
        {QStringLiteral("pickupareano"), QStringLiteral("區域代號"), true, 80},
        {QStringLiteral("pickupareaname"), QStringLiteral("區域名稱"), true, 100},
        {QStringLiteral("dateend"), QStringLiteral("截止時間"), true, 70},
        {QStringLiteral("loc_code"), QStringLiteral("所屬站點"), true, 70},
        {QStringLiteral("pickupareaaddress"), QStringLiteral("區域范圍"), true, 220},
        {QStringLiteral("remark"), QStringLiteral("備注"), true, 120},
        {QStringLiteral("updatedate"), QStringLiteral("修改時間 "), true, 130},
        {QStringLiteral("operator"), QStringLiteral("修改人"), true, 70},
    });

    // Must come before the connections, since the numbered panel buttons other than BitBtn9 are
    // created in there and would still be unset.
    build_panels();

    connect(BitBtn_add, &QPushButton::clicked, this, &Tjb_base_PickupAreaform::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &Tjb_base_PickupAreaform::BitBtn_editClick);
    connect(BitBtn_stat, &QPushButton::clicked, this, &Tjb_base_PickupAreaform::BitBtn_statClick);
    connect(BitBtn9, &QPushButton::clicked, this, &Tjb_base_PickupAreaform::BitBtn9Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tjb_base_PickupAreaform::BitBtn5Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tjb_base_PickupAreaform::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tjb_base_PickupAreaform::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tjb_base_PickupAreaform::BitBtn2Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tjb_base_PickupAreaform::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &Tjb_base_PickupAreaform::BitBtn7Click);
}

Tjb_base_PickupAreaform::~Tjb_base_PickupAreaform() = default;

void Tjb_base_PickupAreaform::build_panels()
{
    // The record sets come first because panel_grid attaches them to the grids. They are still
    // closed here; open_panel fills them on demand.
    ADOQuery2 = make_control<RecordSet>(this, "ADOQuery2");
    ADOQuery_sector = make_control<RecordSet>(this, "ADOQuery_sector");

    Panel_clientsector = make_control<QFrame>(this, "Panel_clientsector");
    Panel_clientsector->setFixedWidth(520);
    auto* right = new QVBoxLayout(Panel_clientsector);
    right->setContentsMargins(2, 0, 2, 0);

    // Builds the frame shared by both panels: a heading line with the area code and count, and
    // below it a group box with an empty layout for the grid. The label and group parameters are
    // references to pointers, so the lambda fills the form's members. Object names derive from the
    // panel's name, as in "Panel_sector_heading".
    const auto panel = [&](const char* name, const char* code_name, const char* count_name, QLabel*& heading,
                           QLabel*& code, QLabel*& count, const QString& group_caption, QGroupBox*& group) {
        auto* p = make_control<QFrame>(Panel_clientsector, name);
        auto* column = new QVBoxLayout(p);
        column->setContentsMargins(0, 0, 0, 0);
        auto* head = new QHBoxLayout;
        heading = make_control<QLabel>(p, (QByteArray(name) + "_heading").constData(), QStringLiteral("調度區域："));
        code = make_control<QLabel>(p, code_name);
        count = make_control<QLabel>(p, count_name);
        head->addWidget(heading);
        head->addWidget(code);
        head->addStretch(1);
        head->addWidget(count);
        column->addLayout(head);
        group = make_control<QGroupBox>(p, (QByteArray(name) + "_group").constData(), group_caption);
        // Installs itself as the group's layout; the grids are added later through
        // group->layout(), which would otherwise be null.
        new QVBoxLayout(group);
        column->addWidget(group, 1);
        right->addWidget(p, 1);
        p->hide();
        return p;
    };
    const auto buttons = [](QFrame* p, std::initializer_list<TBitBtn*> list) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        for (TBitBtn* b : list)
            row->addWidget(b);
        // The cast holds because the lambda above gave each panel a QVBoxLayout. The row is added
        // last and so lands below the group box.
        static_cast<QVBoxLayout*>(p->layout())->addLayout(row);
    };

    Panel_pickuparea = panel("Panel_pickuparea", "Label_PickupAreaNO", "Label_PickupAreaNO_count",
                             Label_pickuparea_heading, Label_PickupAreaNO, Label_PickupAreaNO_count,
                             QStringLiteral("客戶資料"), GroupBox_customers);
    DBeh2 = panel_grid(GroupBox_customers, "DBeh2", ADOQuery2,
                       {
                           {QStringLiteral("pickuparea"), QStringLiteral("調度區域"), true, 70},
                           {QStringLiteral("clno"), QStringLiteral("客戶代號"), true, 70},
                           {QStringLiteral("chname"), QStringLiteral("客戶名稱"), true, 120},
                           {QStringLiteral("dayofweek"), QStringLiteral("周叫件日"), true, 90},
                           {QStringLiteral("redytime"), QStringLiteral("可取件時間"), true, 90},
                           {QStringLiteral("remark5"), QStringLiteral("重要說明"), true, 150},
                       });
    GroupBox_customers->layout()->addWidget(DBeh2);
    BitBtn1 = make_button<TBitBtn>(Panel_pickuparea, "BitBtn1", QStringLiteral("新增"));
    BitBtn2 = make_button<TBitBtn>(Panel_pickuparea, "BitBtn2", QStringLiteral("修改"));
    BitBtn5 = make_button<TBitBtn>(Panel_pickuparea, "BitBtn5", QStringLiteral("關閉"));
    buttons(Panel_pickuparea, {BitBtn1, BitBtn2, BitBtn5});

    Panel_sector = panel("Panel_sector", "Label_PickUpareaNo1", "Label_pickUpareano_count1", Label_sector_heading,
                         Label_PickUpareaNo1, Label_pickUpareano_count1, QStringLiteral("外務員資料"),
                         GroupBox_couriers);
    DBEh1 = panel_grid(GroupBox_couriers, "DBEh1", ADOQuery_sector,
                       {
                           {QStringLiteral("pickuparea"), QStringLiteral("調度區域"), true, 70},
                           {QStringLiteral("member"), QStringLiteral("外務代號"), true, 70},
                           {QStringLiteral("name"), QStringLiteral("外務名稱"), true, 90},
                           {QStringLiteral("phone"), QStringLiteral("電話"), true, 110},
                           {QStringLiteral("recetype"), QStringLiteral("信息接受模式"), true, 90},
                       });
    GroupBox_couriers->layout()->addWidget(DBEh1);
    BitBtn6 = make_button<TBitBtn>(Panel_sector, "BitBtn6", QStringLiteral("新增"));
    BitBtn7 = make_button<TBitBtn>(Panel_sector, "BitBtn7", QStringLiteral("修改"));
    BitBtn4 = make_button<TBitBtn>(Panel_sector, "BitBtn4", QStringLiteral("關閉"));
    buttons(Panel_sector, {BitBtn6, BitBtn7, BitBtn4});

    // At the right of the grid, inside its framing panels.
    if (QBoxLayout* middle = layout_holding(form_layout(), DBEh))
        middle->insertWidget(middle->indexOf(DBEh) + 1, Panel_clientsector);
    // The column takes no room until open_panel shows it.
    Panel_clientsector->hide();
}

void Tjb_base_PickupAreaform::FormShow()
{
    Ttablemaniform::FormShow();
    load_list();
}

void Tjb_base_PickupAreaform::show_count()
{
    Label_count->setText(QString::number(ADOQuery->is_active() ? ADOQuery->record_count() : 0));
}

bool Tjb_base_PickupAreaform::load_list()
{
    // Closed first so that a reload starts from nothing. If the read then fails, the set is closed
    // again and show_count, called either way, displays 0 instead of the earlier number.
    ADOQuery->close();
    // The login values are read at each load, so the station type and code in force at that moment
    // shape the query.
    const pickupareas::Query query =
        pickupareas::area_list(login().login_station_type == QLatin1String("2"), login().login_station_code);
    const bool read = Tlinkserver_status::open_query(this, ADOQuery, query.sql, text_load_failed, query.values);
    if (!read)
        ADOQuery->close();
    show_count();
    return read;
}

bool Tjb_base_PickupAreaform::save_area(QWidget* window, int operation, const QString& operator_id,
                                        const QDateTime& change_time, const QString& remark, const QString& station,
                                        const QDateTime& cut_off, const QString& range, const QString& name,
                                        const QString& code, RecordSet* list)
{
    // One object serves all area saves. Each call overwrites all eight fields below, so a deletion
    // that passes empty texts does not carry over values from an earlier edit.
    if (!area_)
        area_ = std::make_unique<Tjb_Base_PickUpArea>();
    area_->Operator = operator_id;
    area_->UpdateDate = change_time;
    area_->Remark = remark;
    area_->Loc_Code = station;
    area_->DateEnd = cut_off;
    area_->PickUpAreaAddress = range;
    area_->PickUpAreaName = name;
    area_->PickUpAreaNo = code;
    // Only the answer "1" counts as saved; any other result becomes false.
    const bool saved = area_->save(operation, list, window, true) == QLatin1String("1");
    // The count label belongs to the form's own list, so a save into another record set leaves it
    // alone.
    if (saved && list == ADOQuery)
        show_count();
    return saved;
}

QString Tjb_base_PickupAreaform::save_area_customer(QWidget* window, int operation, bool show_refusal,
                                                    const PickupCustomerValues& values, RecordSet* list)
{
    // Reused like area_, with every field assigned from the values or the login. What a dialog
    // left unset therefore replaces the previous customer's data instead of keeping it.
    if (!customer_)
        customer_ = std::make_unique<Tjb_Base_PickUpArea_Cust>();
    customer_->Chname = values.chname;
    customer_->Clno = values.clno;
    customer_->Remark5 = values.remark5;
    customer_->Redytime = values.redytime;
    customer_->Dayofweek = values.dayofweek;
    customer_->PickUpArea = values.pickuparea;
    customer_->Operator = login().login_userid;
    // The raw answer is returned, not a bool: the single-customer dialog compares it with "1",
    // while the multi-code dialog hands it to its walk.
    return customer_->save(operation, list, window, show_refusal);
}

PickupCustomerSave Tjb_base_PickupAreaform::customer_save()
{
    // The callback may be held longer than the form lives. QPointer turns null when the form is
    // destroyed, and the call then returns an empty string, which the change dialog takes as not
    // saved.
    QPointer<Tjb_base_PickupAreaform> form(this);
    return [form](QWidget* window, int operation, bool show_refusal, const PickupCustomerValues& values,
                  RecordSet* list) -> QString {
        return form ? form->save_area_customer(window, operation, show_refusal, values, list) : QString();
    };
}

void Tjb_base_PickupAreaform::run_area_dialog(int mode)
{
    // The dialog gets the form itself, not a record set or callback as the panel dialogs do.
    // deleteLater leaves the deletion to the event loop, so the dialog is not destroyed while its
    // own events may still be pending.
    auto* dialog = new TJb_Base_PickUpAreadialog(mode, this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

void Tjb_base_PickupAreaform::BitBtn_addClick()
{
    run_area_dialog(TJb_Base_PickUpAreadialog::mode_add);
}

void Tjb_base_PickupAreaform::BitBtn_editClick()
{
    // A change needs a current row; on a closed or empty list the button does nothing.
    if (ADOQuery->is_active() && !ADOQuery->is_empty())
        run_area_dialog(TJb_Base_PickUpAreadialog::mode_edit);
}

void Tjb_base_PickupAreaform::BitBtn_deleteClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    // No is passed as the default, so confirming a deletion takes a deliberate choice.
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    const QDateTime now = app_now();
    // The area code is the only value taken from the row. The texts go empty, and the same moment
    // serves as change time and cut-off.
    save_area(this, DataClass::op_delete, login().login_userid, now, QString(), QString(), now, QString(), QString(),
              ADOQuery->field(QStringLiteral("pickupareano")).toString(), ADOQuery);
}

void Tjb_base_PickupAreaform::BitBtn_excelClick()
{
    Ttablemaniform::BitBtn_excelClick();
    // The list is read again after the base's export, which also refreshes the count.
    load_list();
}

void Tjb_base_PickupAreaform::show_panel_count(QLabel* label, const RecordSet* rows)
{
    // Five rows show as "5筆" and an open but empty list as "0筆"; a closed one, as after a failed
    // read, shows a bare "0".
    label->setText(rows->is_active() ? QString::number(rows->record_count()) + QStringLiteral("筆")
                                     : QStringLiteral("0"));
}

void Tjb_base_PickupAreaform::open_panel(QFrame* panel, QLabel* code_label, QLabel* count_label, RecordSet* rows,
                                         bool customers)
{
    // Without a current area there is no code to query by, so the panels stay as they are.
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    Panel_clientsector->show();
    // At most one of the two panels is left showing. The other is only hidden here: its record set
    // is not closed, which close_panel does.
    panel->show();
    (panel == Panel_pickuparea ? Panel_sector : Panel_pickuparea)->hide();
    const QString code = ADOQuery->field(QStringLiteral("pickupareano")).toString();
    // The label keeps the code these rows were read for. Moving to another area in the main list
    // does not change it, and BitBtn1Click takes the area from here for that reason.
    code_label->setText(code);
    rows->close();
    const pickupareas::Query query =
        customers ? pickupareas::area_customers(code) : pickupareas::area_couriers(code);
    // The same pattern as load_list: a failed read leaves the set closed, which the count shows as
    // "0" and the handlers that check this set treat as nothing to work on.
    if (!Tlinkserver_status::open_query(this, rows, query.sql,
                                        customers ? text_customers_failed : text_couriers_failed, query.values))
        rows->close();
    show_panel_count(count_label, rows);
}

void Tjb_base_PickupAreaform::close_panel(QFrame* panel, RecordSet* rows)
{
    panel->hide();
    // isHidden reports whether a widget was hidden itself, whatever its parents do. The panel has
    // to be hidden first: with the other one hidden as well, the test then succeeds and the whole
    // column folds away.
    if (Panel_pickuparea->isHidden() && Panel_sector->isHidden())
        Panel_clientsector->hide();
    rows->close();
}

void Tjb_base_PickupAreaform::BitBtn_statClick()
{
    open_panel(Panel_pickuparea, Label_PickupAreaNO, Label_PickupAreaNO_count, ADOQuery2, true);
}

void Tjb_base_PickupAreaform::BitBtn9Click()
{
    open_panel(Panel_sector, Label_PickUpareaNo1, Label_pickUpareano_count1, ADOQuery_sector, false);
}

void Tjb_base_PickupAreaform::BitBtn5Click()
{
    close_panel(Panel_pickuparea, ADOQuery2);
}

void Tjb_base_PickupAreaform::BitBtn4Click()
{
    close_panel(Panel_sector, ADOQuery_sector);
}

// The four dialogs bind the area's customers and couriers; the counts follow
// what they saved.

void Tjb_base_PickupAreaform::BitBtn1Click()
{
    // An open but empty customer list is enough, as adding needs no current row; only a panel
    // whose read failed is turned away.
    if (!ADOQuery2->is_active())
        return;
    auto* dialog = new Tjb_base_pickuparea_insertcustdialog2(DataClass::op_add, Label_PickupAreaNO->text(), ADOQuery2,
                                                             customer_save());
    seam::run_dialog(dialog);
    dialog->deleteLater();
    // Refreshed whether or not anything was saved, since a broken-off walk may have bound some
    // codes already.
    show_panel_count(Label_PickupAreaNO_count, ADOQuery2);
}

void Tjb_base_PickupAreaform::BitBtn2Click()
{
    // Unlike adding, this needs a row, because the dialog loads its fields from the current
    // customer.
    if (!ADOQuery2->is_active() || ADOQuery2->is_empty())
        return;
    auto* dialog = new Tjb_base_pickuparea_insertcustdialog(DataClass::op_change, ADOQuery2, customer_save());
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

void Tjb_base_PickupAreaform::BitBtn6Click()
{
    // Tests the area list, not the courier list: the area code comes from its current row.
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    // The area of the list's current row, whichever the panel shows; the
    // acting user is sent with every binding.
    auto* dialog = new Tjb_base_pickuparea_insertemployeenewdialog(
        DataClass::op_add, ADOQuery->field(QStringLiteral("pickupareano")).toString(), ADOQuery_sector,
        login().login_userid);
    seam::run_dialog(dialog);
    dialog->deleteLater();
    // Read from the courier list after the dialog has ended; if that list is not open, the label
    // shows "0".
    show_panel_count(Label_pickUpareano_count1, ADOQuery_sector);
}

void Tjb_base_PickupAreaform::BitBtn7Click()
{
    if (!ADOQuery_sector->is_active() || ADOQuery_sector->is_empty())
        return;
    // Works on the current courier row, which the check above guarantees. The count is left as it
    // is, since this is a change and not an addition.
    auto* dialog = new Tjb_base_pickupArea_AlterSectordialog(DataClass::op_change, ADOQuery_sector,
                                                             login().login_userid);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}
