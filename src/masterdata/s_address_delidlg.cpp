/*
 * Shows a list of stations or destinations and writes the row the user picks into the calling
 * window. How it is written depends on the caller's kind, through a table of writers; a kind's
 * writer must be in that table before a pick, or the dialog ends as rejected. The list is a record
 * set found in the caller, except for kind 3, where the dialog builds its own. Moving through it
 * refreshes the memo, while a double-click or Enter passes from eventFilter to pick, which reads
 * the row, delivers it and closes the dialog.
 */
#include "s_address_delidlg.h"

#include "datagrid.h"
#include "deliarea_data.h"
#include "localcache.h"
#include "namedcontrol.h"
#include "recordset.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace delivery_area {

namespace {

// Filled and read on the GUI thread only.
QHash<int, Writer>& routes()
{
    // Being local, the table is built on first use, so a route can be added at any moment of the
    // program's start.
    static QHash<int, Writer> table;
    return table;
}

// The calling window's chosen destination, its destination box and the
// control that takes the focus next (none when empty).
void write_destination(QWidget* caller, const lookup_return::Choice& choice, const QString& focus)
{
    // The properties are set first and do not depend on the box: a caller without a dblookup_dest
    // still gets code and name.
    caller->setProperty("dest_code", choice.code);
    caller->setProperty("dest_name", choice.name);
    if (auto* box = caller->findChild<QWidget*>(QStringLiteral("dblookup_dest")))
        lookup_return::set_control_text(box, choice.name);
    if (focus.isEmpty())
        return;
    if (auto* control = caller->findChild<QWidget*>(focus))
        control->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void add_route(int kind, Writer write)
{
    // An empty writer is ignored, so a kind found in the table has something to call. A second
    // writer for the same kind replaces the first.
    if (write)
        routes().insert(kind, std::move(write));
}

void remove_route(int kind)
{
    routes().remove(kind);
}

bool has_route(int kind)
{
    return routes().contains(kind);
}

void register_routes()
{
    const auto scale_receiving = [](QWidget* caller, const lookup_return::Choice& choice, PickedBy) {
        write_destination(caller, choice, QStringLiteral("Edit_jobno"));
    };
    add_route(1, scale_receiving);
    // Only kind 2 looks at how the row was picked: a double-click moves on to ComboBox_prod, Enter
    // goes to the destination box itself.
    add_route(2, [](QWidget* caller, const lookup_return::Choice& choice, PickedBy how) {
        write_destination(caller, choice,
                          how == PickedBy::DoubleClick ? QStringLiteral("ComboBox_prod") : QStringLiteral("dblookup_dest"));
    });
    add_route(3, scale_receiving);
}

bool deliver(int kind, QWidget* caller, const lookup_return::Choice& choice, PickedBy how)
{
    const auto it = routes().constFind(kind);
    if (it == routes().constEnd()) {
        qWarning("delivery-area picker: no window takes the choice of caller kind %d", kind);
        return false;
    }
    if (!caller)
        return false;
    // The writer is copied out of the table before it runs, so it stays valid even if the call
    // adds or removes routes.
    const Writer write = *it;
    write(caller, choice, how);
    return true;
}

}  // namespace delivery_area

namespace {

bool is_enter(const QKeyEvent* key)
{
    // Enter on the number pad carries the keypad modifier, which is masked out to let it count.
    // Enter with Shift, Ctrl or Alt does not.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The station columns the callers' lists carry, hidden behind code and name.
const char* const hidden_station_columns[] = {
    "BALANCE",  "ISSERVER",      "stattype",      "isupdown",           "re_center", "dest",     "list",
    "isnetwork", "send_area",    "send_area_no",  "send_time",          "send_director",
    "send_director_hand",        "send_tel",      "send_fax",           "other",     "c1",       "c2",
    "c3",        "c4",           "n1",            "n2",                 "n3",        "iswww",    "iscod",
    "isreturn",  "istoday",
};

}  // namespace

Ts_address_delidialog* Ts_address_delidialog::create_for_caller(int kind, QWidget* caller)
{
    return new Ts_address_delidialog(kind, caller);
}

Ts_address_delidialog::Ts_address_delidialog(int kind, QWidget* caller)
    : TdialogForm(nullptr), kind_(kind), caller_(caller)
{
    setObjectName(form_name);
    setWindowTitle(caption);
    resize(620, 380);

    auto* halves = new QHBoxLayout(Panel1);
    halves->setContentsMargins(6, 6, 6, 6);
    DBEh = make_control<DataGrid>(Panel1, "DBEh");
    halves->addWidget(DBEh, 1);
    GroupBox1 = make_control<QGroupBox>(Panel1, "GroupBox1", caption);
    auto* group = new QVBoxLayout(GroupBox1);
    Memo_list = make_control<QPlainTextEdit>(GroupBox1, "Memo_list");
    Memo_list->setReadOnly(true);
    group->addWidget(Memo_list);
    halves->addWidget(GroupBox1, 1);

    ADOQuery = make_control<RecordSet>(this, "ADOQuery");
    ADOQuery_dest = make_control<RecordSet>(this, "ADOQuery_dest");

    // Without a caller, or with one that has no such list, this is null. For the kinds other than
    // 3 the grid then has no record set, and the later uses of list_ test for that.
    RecordSet* stations = caller ? caller->findChild<RecordSet*>(caller_list_name) : nullptr;
    if (kind_ == 3) {
        // The caller's stations hold no destination: the picker lists the
        // destinations they stand at and serve.
        open_local_cache(ADOQuery_dest, QStringLiteral("dest"));
        ADOQuery->load(delivery_area::destinations_of_stations(stations, ADOQuery_dest));
        list_ = ADOQuery;
        DBEh->set_columns({
            {QStringLiteral("ENAME"), QStringLiteral("目的代號"), true, 80},
            {QStringLiteral("CNAME"), QStringLiteral("目的地"), true, 110},
            {QStringLiteral("STANO"), QStringLiteral("站點代號"), true, 80},
            {QStringLiteral("STATION"), QStringLiteral("站點名稱"), true, 110},
            {QStringLiteral("send_area"), QString(), false},
        });
    } else {
        list_ = stations;
        QList<GridColumn> columns{
            {QStringLiteral("STANO"), QStringLiteral("站點代號"), true, 90},
            {QStringLiteral("STATION"), QStringLiteral("站點名稱"), true, 150},
        };
        for (const char* field : hidden_station_columns)
            columns.append({QString::fromLatin1(field), QString(), false});
        DBEh->set_columns(columns);
    }
    DBEh->set_record_set(list_);
    // The list may belong to the caller and outlive the dialog. With the dialog as the context
    // object, the connection ends when the dialog is destroyed.
    if (list_)
        connect(list_.data(), &RecordSet::current_changed, this, [this] { show_delivery_area(); });

    // Both filters are needed: the double-click arrives at the viewport, the key press at the grid
    // itself.
    DBEh->installEventFilter(this);
    DBEh->viewport()->installEventFilter(this);
    // The row that is already current sends no change signal, so the memo is filled once by hand.
    show_delivery_area();
}

Ts_address_delidialog::~Ts_address_delidialog() = default;

RecordSet* Ts_address_delidialog::list() const
{
    return list_;
}

void Ts_address_delidialog::FormShow()
{
    TdialogForm::FormShow();
    DBEh->setFocus(Qt::OtherFocusReason);
}

void Ts_address_delidialog::show_delivery_area()
{
    const bool has_row = list_ && list_->is_active() && !list_->is_empty();
    Memo_list->setPlainText(has_row ? list_->field(QStringLiteral("send_area")).toString() : QString());
}

lookup_return::Choice Ts_address_delidialog::current_choice() const
{
    if (!list_ || !list_->is_active() || list_->current() < 0)
        return {};
    const QString code_field = kind_ == 3 ? QStringLiteral("ename") : QStringLiteral("stano");
    const QString name_field = kind_ == 3 ? QStringLiteral("cname") : QStringLiteral("station");
    // The values are gathered in field order, matching the names from fields(), so the choice
    // carries the whole row and not just code and name.
    QVariantList values;
    for (int f = 0; f < list_->field_count(); ++f)
        values.append(list_->field(f));
    return {list_->field(code_field).toString(), list_->field(name_field).toString(),
            lookup_return::Row(list_->fields(), values)};
}

void Ts_address_delidialog::pick(delivery_area::PickedBy how)
{
    const lookup_return::Choice choice = current_choice();
    // Without a current row nothing is delivered and the dialog stays open.
    if (choice.row.is_empty())
        return;
    // A kind without a route, or a caller that is gone, takes nothing; the
    // picker closes as after a pick all the same.
    if (!delivery_area::deliver(kind_, caller_, choice, how)) {
        reject();
        return;
    }
    // Stored before accept, so that whoever continues when the dialog closes already finds the
    // choice. After a rejected delivery it is not set.
    picked_ = choice;
    accept();
}

// Returning true ends the event here; otherwise the grid would go on to handle the same key or
// click after the dialog has closed.
bool Ts_address_delidialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBEh->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        pick(delivery_area::PickedBy::DoubleClick);
        return true;
    }
    if (watched == DBEh && event->type() == QEvent::KeyPress && is_enter(static_cast<QKeyEvent*>(event))) {
        pick(delivery_area::PickedBy::Enter);
        return true;
    }
    return TdialogForm::eventFilter(watched, event);
}
