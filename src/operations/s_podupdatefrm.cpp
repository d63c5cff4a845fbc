/*
 * Turns the inherited window into one that finds scan records on the server and opens them for
 * correction. The constructor rearranges the base's controls, hides those without a use here and
 * adds a page for waybill numbers and a row of tool buttons. BitBtn1Click builds one statement
 * from the page in front and opens it in ADOQuery. BitBtn_editClick hands that record set, at its
 * current row, to Ts_podupdate_dialog, which writes a stored change back into it, so no query
 * follows an edit.
 */
#include "s_podupdatefrm.h"

#include "bitbtn.h"
#include "datagrid.h"
#include "edit_new.h"
#include "datamodule1.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "podedit.h"
#include "podquery.h"
#include "recordset.h"
#include "s_podupdatedlg.h"
#include "seam.h"
#include "serverlink.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString text_query_failed = QStringLiteral("查詢數據失敗！！！");
const QString text_settled = QStringLiteral("此單已做結算處理，不能修改！！！");

}  // namespace

Ts_podupdate_Form::Ts_podupdate_Form(QWidget* parent) : Ts_podprintForm(parent)
{
    setObjectName(QStringLiteral("s_podupdate_Form"));
    setWindowTitle(caption);
    PageControl1->setTabText(0, QStringLiteral("按時間查詢"));
    {
        // Clearing and refilling the box would emit index changes for a half-filled list; they are
        // held back until this block ends.
        const QSignalBlocker quiet(ComboBox_code);
        ComboBox_code->clear();
        ComboBox_code->addItems({QStringLiteral("收件"), QStringLiteral("出貨"), QStringLiteral("到件"),
                                 QStringLiteral("派件"), QStringLiteral("裝袋"), QStringLiteral("簽收")});
    }

    // Created without a parent because addTab below hands the page to the tab control.
    TabSheet2 = make_control<QWidget>(nullptr, "TabSheet2");
    auto* numbers = new QGridLayout(TabSheet2);
    Memo_jobno = make_control<QPlainTextEdit>(TabSheet2, "Memo_jobno");
    numbers->addWidget(Memo_jobno, 0, 0, 3, 1);
    numbers->addWidget(make_control<QLabel>(TabSheet2, "Label_note1", QStringLiteral("注意：1、一次性只能輸入10個單號")),
                       0, 1);
    numbers->addWidget(make_control<QLabel>(TabSheet2, "Label_note2", QStringLiteral("2、只能查到由本站點輸入的記錄")),
                       1, 1);
    numbers->setColumnStretch(2, 1);
    PageControl1->addTab(TabSheet2, QStringLiteral("按單號查詢"));

    // The query buttons serve both pages.
    TabSheet1->layout()->removeWidget(Panel_buttons);
    // Placed right below the tabs in the form's own layout. Left on the first page, the panel
    // would vanish whenever the second one is in front.
    form_layout()->insertWidget(form_layout()->indexOf(PageControl1) + 1, Panel_buttons);
    BitBtn_search->hide();
    BitBtn2->hide();
    BitBtn3->hide();
    Status_pod->hide();

    Panel_tool = make_control<QWidget>(this, "Panel_tool");
    BitBtn_edit = make_button<TBitBtn>(Panel_tool, "BitBtn_edit", QStringLiteral("修改"));
    BitBtn_close = make_button<TBitBtn>(Panel_tool, "BitBtn_close", QStringLiteral("關閉"));
    auto* tools = new QHBoxLayout(Panel_tool);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->addWidget(BitBtn_edit);
    tools->addWidget(BitBtn_close);
    tools->addStretch(1);
    // Inserting at the grid's own index moves the grid down by one and puts the tool row directly
    // above it.
    form_layout()->insertWidget(form_layout()->indexOf(DBEh), Panel_tool);

    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabSheet2)
            focus_field(Memo_jobno);
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn_edit, &QPushButton::clicked, this, [this] { BitBtn_editClick(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { Button1Click(); });
}

Ts_podupdate_Form::~Ts_podupdate_Form() = default;

void Ts_podupdate_Form::FormShow()
{
    // The base goes first, so the station rule below has the last word on these two controls.
    Ts_podprintForm::FormShow();
    // Here only the group ADMIN itself may look at other stations.
    const bool admin = login().login_group == QLatin1String("ADMIN");
    Edit_loc->setEnabled(admin);
    BitBtn_loc->setEnabled(admin);
}

void Ts_podupdate_Form::show_count(int rows)
{
    setWindowTitle(QStringLiteral("POD查詢----服務器共查到") + QString::number(rows) + QStringLiteral("條記錄"));
}

void Ts_podupdate_Form::BitBtn1Click()
{
    if (!login().login_online) {
        ask_reconnect(this);
        return;
    }
    podquery::Statement s;
    if (PageControl1->currentWidget() == TabSheet2) {
        // The number page passes the login's own station code, in keeping with the note shown
        // beside the memo.
        s = podedit::by_numbers(podedit::memo_lines(Memo_jobno->toPlainText()), login().login_station_code);
    } else {
        podquery::ByTime c;
        c.operation = ComboBox_code->currentText().trimmed();
        c.from = start_time();
        c.to = end_time();
        // The enabled field comes back as a control, while chosen wants a Field, so the loop looks
        // for the field that owns it. With no counterpart enabled the criterion keeps its default.
        if (TEdit_new* counterpart = enabled_counterpart()) {
            for (const Field f : {Field::Sector, Field::Prev, Field::Next, Field::Sector1})
                if (edit(f) == counterpart)
                    c.counterpart = chosen(f).code;
        }
        c.station = chosen(Field::Loc).code;
        c.operator_id = chosen(Field::Oper).code;
        s = podquery::by_time(c);
    }
    DbError error;
    bool opened = false;
    // An empty statement never reaches the server; it gets an error text of its own and joins the
    // failure path below.
    if (s.sql.isEmpty()) {
        error = DbError::other(QStringLiteral("no waybill number"));
    } else if (ServerLink* link = TDataModule1::server_link()) {
        const QSqlDatabase db = link->database(&error);
        // The query runs only when the connection came without an error. With no link at all,
        // opened simply stays false.
        opened = !error.is_error() && ADOQuery->open_query(db, s.sql, s.values, &error);
    }
    if (!opened) {
        // Old rows are dropped so that the count of 0 is true and BitBtn_editClick has no outdated
        // record to open.
        ADOQuery->close();
        show_count(0);
        if (handle_db_error(this, error.text))
            seam::error(this, text_query_failed);
        return;
    }
    show_count(ADOQuery->record_count());
    // Moves to the first record, so the edit button has a row to work on at once.
    ADOQuery->first();
}

void Ts_podupdate_Form::BitBtn_editClick()
{
    // The dialog reads the current row in its constructor, so a closed or empty record set, or one
    // without a current row, must be stopped here.
    if (!ADOQuery->is_active() || ADOQuery->is_empty() || ADOQuery->current() < 0)
        return;
    // In this query a true "visible" marks a settled record, which is refused before the dialog
    // opens. One settled since the query is caught by the server's answer in the dialog's store.
    if (ADOQuery->field(QStringLiteral("visible")).toBool()) {
        seam::error(this, text_settled);
        return;
    }
    Ts_podupdate_dialog dialog(ADOQuery->field(QStringLiteral("stat_code")).toString(), ADOQuery,
                               TDataModule1::server_link(), this);
    // The result is not needed: on success the dialog has already updated the row in ADOQuery, and
    // otherwise the row is unchanged.
    seam::run_dialog(&dialog);
}
