/*
 * Lists couriers, with the scope chosen by the user's station type, and adds, changes and deletes
 * them. show_list() picks the scope and load_list() reads it over the form's own link and sets the
 * count. The add, change and delete clicks first pass offline(), which stops them without a login.
 * The editor and the delete both write through save_sector(), which updates the count or turns the
 * result into a message.
 */
#include "jb_base_sectorfrm.h"

#include "bitbtn.h"
#include "courier_queries.h"
#include "datagrid.h"
#include "jb_base_addsectordlg.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Before server work: offline, the reconnect question and nothing more.
bool offline(QObject* window)
{
    // True tells the caller to stop. That holds whatever comes of the reconnect question, so the
    // user has to click again once online.
    if (login().login_online)
        return false;
    ask_reconnect(window);
    return true;
}

}  // namespace

Tjb_base_sectorform::Tjb_base_sectorform(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    BitBtn_save->hide();
    BitBtn_print->hide();
    BitBtn_select->show();
    BitBtn_refresh->show();
    Label106->show();
    Label_count->show();
    // The three captions stand in the same order as search_fields in show_list(): code, name,
    // phone. Change both together.
    Radio_1->setText(QStringLiteral("外務代號"));
    Radio_2->setText(QStringLiteral("姓名"));
    Radio_3->setText(QStringLiteral("電話"));
    for (QRadioButton* radio : {Radio_4, Radio_5, Radio_6, Radio_7})
        radio->hide();

    DBEh->set_columns({
        {QStringLiteral("member"), QStringLiteral("代號"), true, 70},
        {QStringLiteral("name"), QStringLiteral("姓名"), true, 80},
        {QStringLiteral("loc_code"), QStringLiteral("所屬站點"), true, 70},
        {QStringLiteral("group"), QStringLiteral("類型"), true, 50},
        {QStringLiteral("phone"), QStringLiteral("電話"), true, 100},
        {QStringLiteral("inp_iunit"), QStringLiteral("收件報價檔"), true, 70},
        {QStringLiteral("inp_nunit"), QStringLiteral("派件報價檔"), true, 70},
        {QStringLiteral("area"), QStringLiteral("收件區域"), true, 200},
        {QStringLiteral("update_date"), QStringLiteral("上次修改時間"), true, 130},
        {QStringLiteral("operator"), QStringLiteral("上次修改人"), true, 80},
    });

    connect(BitBtn_add, &QPushButton::clicked, this, &Tjb_base_sectorform::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &Tjb_base_sectorform::BitBtn_editClick);
    connect(BitBtn_refresh, &QPushButton::clicked, this, &Tjb_base_sectorform::BitBtn_refreshClick);
}

Tjb_base_sectorform::~Tjb_base_sectorform() = default;

void Tjb_base_sectorform::FormShow()
{
    TtabletoolForm::FormShow();
    show_list();
}

void Tjb_base_sectorform::BitBtn_refreshClick()
{
    show_list();
}

void Tjb_base_sectorform::show_list()
{
    search_fields = QStringList{"member", "name", "phone"};
    // Station type "2" reads with scope_all, every other type with scope_station and the user's
    // own station code.
    load_list(login().login_station_type == QLatin1String("2") ? couriers::scope_all : couriers::scope_station);
}

void Tjb_base_sectorform::show_count()
{
    Label_count->setText(QString::number(ADOQuery->is_active() ? ADOQuery->record_count() : 0));
}

bool Tjb_base_sectorform::load_list(int scope)
{
    // Closed first, so a failed read leaves no old rows behind and is_active() tells the add and
    // change clicks whether there is a list.
    ADOQuery->close();
    const couriers::ListQuery query = couriers::list_query(scope, login().login_station_code);
    // Starts as a link error for the case that the form has no link at all; with a link it is
    // cleared, and the two steps below report their own errors.
    DbError error = DbError::link(QStringLiteral("沒有服務器連接"));
    if (ADOQuery_link) {
        error = DbError();
        const QSqlDatabase db = ADOQuery_link->database(&error);
        // The query runs only when the database was opened without an error; otherwise the error
        // of the opening is kept for the report below.
        if (!error.is_error() && ADOQuery->open_query(db, query.sql, query.values, &error)) {
            show_count();
            return true;
        }
    }
    Label_count->setText(QStringLiteral("0"));
    // The general warning appears when handle_db_error() returns true; the caller gets false in
    // either case.
    if (handle_db_error(this, error.text))
        seam::warning(this, text_load_failed);
    return false;
}

void Tjb_base_sectorform::run_editor(int mode)
{
    auto* dialog = new Tjb_base_addsectordialog(mode, this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

void Tjb_base_sectorform::BitBtn_addClick()
{
    if (offline(this))
        return;
    // A list that could not be loaded still takes new couriers.
    if (!ADOQuery->is_active())
        load_list(couriers::scope_none);
    // Tested again, since the read with scope_none can fail as well; load_list() has then dealt
    // with the error and no editor opens.
    if (ADOQuery->is_active())
        run_editor(Tjb_base_addsectordialog::mode_add);
}

void Tjb_base_sectorform::BitBtn_editClick()
{
    if (offline(this))
        return;
    // The editor changes the current row, so an empty list has nothing to open it for.
    if (ADOQuery->is_active() && !ADOQuery->is_empty())
        run_editor(Tjb_base_addsectordialog::mode_edit);
}

void Tjb_base_sectorform::BitBtn_deleteClick()
{
    if (offline(this))
        return;
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // Just the courier's code is filled in; the other values keep their defaults. The result isn't
    // looked at, because save_sector() shows the messages and renews the count itself.
    CourierValues values;
    values.member = ADOQuery->field(QStringLiteral("member")).toString();
    save_sector(this, DataClass::op_delete, values);
}

QString Tjb_base_sectorform::save_sector(QWidget* window, int operation, const CourierValues& values)
{
    // Made at the first save and kept only if prepare() answers "1". Otherwise the new object is
    // dropped, the caller gets an empty result and the next save tries again.
    if (!sector_) {
        auto made = std::make_unique<Tjb_base_sector>();
        if (made->prepare() != QLatin1String("1"))
            return {};
        sector_ = std::move(made);
    }
    // Set for each save because the object is reused; user and network are read from the current
    // login every time.
    sector_->set_values(values);
    sector_->operator_ = login().login_userid;
    sector_->network = login().login_network;
    // The result is "1" for a save, one of the refusal codes below, or else a text that is treated
    // as an error.
    const QString result = sector_->save(operation, ADOQuery);
    if (result == QLatin1String("1")) {
        show_count();
        return result;
    }
    // Pairs each refusal code with its message. The comparison is on the whole result, so an error
    // text that merely contains a code doesn't match and goes on to the error handling.
    const QList<std::pair<QString, QString>> refusals{
        {Tjb_base_sector::result_code_exists, text_code_exists},
        {Tjb_base_sector::result_name_exists, text_name_exists},
        {Tjb_base_sector::result_still_used, text_still_used},
        {Tjb_base_sector::result_gone, text_gone},
        {Tjb_base_sector::result_no_station, text_no_station},
        {Tjb_base_sector::result_no_pickuparea, text_no_pickuparea},
    };
    for (const auto& [code, text] : refusals) {
        if (result == code) {
            seam::warning(window, text);
            // The code goes back as it came, so the editor can tell a refusal from a save after
            // the user has seen the warning.
            return result;
        }
    }
    // The server's own text goes with the warning: a code or name another
    // workstation saved a moment ago is told by its duplicate-key text.
    if (handle_db_error(window, result))
        warn_db_failure(window, text_save_failed, result);
    return result;
}
