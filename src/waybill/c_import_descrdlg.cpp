/*
 * Shows the customs item lines of one waybill, or a free list when no number is given, and lets
 * the user add, change, delete and save them. The grid, the line dialog and the save work on one
 * shared record set, ADOQuery, whose idnum field tells a stored row from one that still waits to
 * be saved. The constructor lays out the controls, binds the grid to that record set and then
 * fills it. A save sends the marked rows together and clears the mark of those the server
 * accepted; the rest stay marked. In menu mode the marked rows are also written to a local table
 * after a change and again on closing.
 */
#include "c_import_descrdlg.h"

#include "bitbtn.h"
#include "customs_lines.h"
#include "d_getdescr.h"
#include "d_savedescr.h"
#include "datagrid.h"
#include "datamodule_m.h"
#include "formregistry.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "searchgroup.h"
#include "seam.h"
#include "tlinkserver_status.h"

#include <QCloseEvent>
#include <QColor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>

namespace {

const QString text_nothing_to_save = QStringLiteral("沒有要保存的資料！！！");
const QString text_save_failed = QStringLiteral("保存報關明細出現錯誤，請嘗試重新保存！！！");
const QString text_refused = QStringLiteral(
    "部分數據未保存，原因以下兩點:\r1、當前提單號碼的件序號中，品名重復,請修改品名.\r"
    "2、當前提單號碼在不同清關條碼，件序號應不同，請修改件序號.");
// Ours: a line another workstation changed or deleted since it was read.
const QString text_changed_elsewhere =
    QStringLiteral("部分明細已被其他工作站修改或刪除，未保存，請重新打開明細後再修改！！！");
const QString text_delete_changed = QStringLiteral("此明細已被其他工作站修改，請重新打開明細後再刪除！！！");
const QString text_ask_delete = QStringLiteral("你真的要刪除這條明細嗎？");
const QString text_delete_failed = QStringLiteral("刪除報關明細出現錯誤，請嘗試重新刪除！！！");
const QString text_ask_close =
    QStringLiteral("是否保存以下品名明細服務器?\n\r\n\r(服務器保存失敗時請點否將保存在本地)");

const QString field_idnum = QStringLiteral("idnum");

// The legend's colour: rows added or changed here and not yet saved.
const QColor marked_colour(0xEC, 0xBF, 0xEB);

// Colours by row, not by cell: the background role is answered from the row's idnum whatever the
// column, and other roles go to the base. A row with idnum 1 (added) or 2 (changed) gets the
// legend's colour, while a stored row keeps the base's background.
class MarkedRowModel : public RecordSetModel {
public:
    using RecordSetModel::RecordSetModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::BackgroundRole && index.isValid() && record_set()
            && record_set()->value(index.row(), field_idnum).toInt() != customs_lines::stored)
            return marked_colour;
        return RecordSetModel::data(index, role);
    }
};

struct Title {
    const char* field;
    const char* title;
};

const Title grid_titles[] = {
    {"item", "序號"},         {"jobno", "運單號碼"},   {"cocustom_type", "報關類型"}, {"flight_no", "航班班次"},
    {"manino", "提單主號"},   {"bagno", "袋序號"},     {"inoucode", "清關袋號"},      {"outcode", "報關條碼"},
    {"descrno", "品名代號"},  {"descr", "中文品名"},   {"descren", "英文品名"},       {"country", "生產國別"},
    {"class", "類別"},        {"tax_way", "納稅方法"}, {"qan", "數量"},               {"unit", "單位"},
    {"price", "單價"},        {"amount", "總價"},      {"cur", "幣別"},               {"pcs", "件數"},
    {"pcs_num", "件序號"},    {"nw", "實重"},          {"gw", "毛重"},                {"remark", "備注"},
};

bool online()
{
    // Loaded anew on each call and not kept, so a link lost or regained while the dialog is open
    // is seen by the next action.
    return login().login_online.load();
}

}  // namespace

// The number is trimmed before it is stored, and jobno is const. A text of nothing but blanks
// therefore becomes empty and puts the dialog in menu mode for its whole life.
Tc_import_descrdialog::Tc_import_descrdialog(const QString& jobno_, QWidget* parent)
    : Tbasicdialog(true, 0, parent), jobno(jobno_.trimmed())
{
    setObjectName(QStringLiteral("c_import_descrdialog"));
    setWindowTitle(QStringLiteral("報關品名"));

    // No search here: the base's search panel stays collapsed.
    GroupBox1->hide();

    auto* top = make_control<QFrame>(Panel1, "Panel_top");
    auto* top_row = new QHBoxLayout(top);
    Label_jobno = make_control<QLabel>(top, "Label_jobno", QStringLiteral("運單號碼:"));
    Label_jobno_value = make_control<QLabel>(top, "Label_jobno_value", jobno);
    auto* legend = make_control<QLabel>(top, "Panel_legend", QString());
    legend->setFixedSize(24, 16);
    legend->setAutoFillBackground(true);
    // Built from the constant that the row model uses, so the legend and the marked rows cannot
    // drift apart.
    legend->setStyleSheet(QStringLiteral("background-color: %1;").arg(marked_colour.name()));
    auto* legend_text = make_control<QLabel>(top, "Label_legend", QStringLiteral("本次新增或修改的部分"));
    top_row->addWidget(Label_jobno);
    top_row->addWidget(Label_jobno_value);
    top_row->addStretch(1);
    top_row->addWidget(legend);
    top_row->addWidget(legend_text);
    // Position 0 puts the strip above what the base has already laid out in Panel1. If that layout
    // is not a box layout the cast gives null and nothing is inserted.
    if (auto* column = qobject_cast<QBoxLayout*>(Panel1->layout()))
        column->insertWidget(0, top);
    Label_jobno->setVisible(!menu_mode());
    Label_jobno_value->setVisible(!menu_mode());

    QList<GridColumn> columns;
    for (const Title& t : grid_titles) {
        GridColumn c;
        c.field = QString::fromLatin1(t.field);
        c.title = QString::fromUtf8(t.title);
        // descrno stays hidden in both modes. jobno gets a column in menu mode only, because in
        // waybill mode the label above the grid already shows the one number.
        c.visible = c.field != QLatin1String("descrno") && (c.field != QLatin1String("jobno") || menu_mode());
        columns << c;
    }
    DBEh->use_model(new MarkedRowModel(DBEh));
    DBEh->set_record_set(ADOQuery);
    DBEh->set_columns(columns);

    // The base's toolbar with this list's buttons.
    BitBtn_add->setText(QStringLiteral("新增(F1)"));
    BitBtn_update->setText(QStringLiteral("修改(F3)"));
    BitBtn_del->setText(QStringLiteral("刪除(DEL)"));
    BitBtn_close->setText(QStringLiteral("關閉(ESC)"));
    BitBtn_refresh->hide();
    BitBtn_excel->show();
    BitBtn_save = make_button<TBitBtn>(Panel4, "BitBtn_save", QStringLiteral("保存(F2)"));
    BitBtn_prior = make_button<TBitBtn>(Panel4, "BitBtn_prior", QStringLiteral("上一筆(F5)"));
    BitBtn_next = make_button<TBitBtn>(Panel4, "BitBtn_next", QStringLiteral("下一筆(F6)"));
    if (auto* row = qobject_cast<QHBoxLayout*>(Panel4->layout())) {
        // Each insert shifts what stands behind it, so the later positions count the buttons
        // already put in. A row starting add, update, delete becomes add, save, update, prior,
        // next, delete.
        row->insertWidget(1, BitBtn_save);
        row->insertWidget(3, BitBtn_prior);
        row->insertWidget(4, BitBtn_next);
    }

    connect(BitBtn_add, &QPushButton::clicked, this, &Tc_import_descrdialog::BitBtn_addClick);
    connect(BitBtn_update, &QPushButton::clicked, this, &Tc_import_descrdialog::BitBtn_updateClick);
    connect(BitBtn_save, &QPushButton::clicked, this, [this] { save_marked_lines(); });
    connect(BitBtn_prior, &QPushButton::clicked, this, &Tc_import_descrdialog::BitBtn_priorClick);
    connect(BitBtn_next, &QPushButton::clicked, this, &Tc_import_descrdialog::BitBtn_nextClick);

    if (menu_mode()) {
        setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    open_list();
}

Tc_import_descrdialog::~Tc_import_descrdialog() = default;

Tc_import_descrdialog* Tc_import_descrdialog::create_for_waybill(const QString& jobno, QWidget* parent)
{
    return new Tc_import_descrdialog(jobno, parent);
}

// Fills the list by mode. Waybill mode takes the server's rows; offline, or when the read fails,
// it defines an empty list so that the fields still exist. Menu mode turns to the rows kept on
// this workstation. If it has neither those nor a successful read, the list stays closed, and the
// button handlers, which test is_active first, then do nothing.
void Tc_import_descrdialog::open_list()
{
    bool read = false;
    if (online()) {
        getdescr_ = std::make_unique<Tgetdescr>();
        getdescr_->jobno = jobno;
        read = getdescr_->read_lines(this, ADOQuery);
    }
    if (!menu_mode()) {
        if (!read)
            ADOQuery->define(customs_lines::list_fields());
        return;
    }
    // Menu mode: the lines kept on this workstation, marked as they were.
    TDataModule_m* local = TDataModule_m::instance();
    const QSqlDatabase db = local ? local->ADOConnection_m() : QSqlDatabase();
    // -1 stands for no usable local database and 0 for nothing kept. Both skip the reading back
    // below, so append_kept_lines does not get an invalid connection.
    const int kept = db.isValid() ? customs_lines::kept_line_count(db) : -1;
    if (kept <= 0 && !read) {
        // Offline and nothing kept: the list stays closed.
        ADOQuery->close();
        return;
    }
    ADOQuery->define(customs_lines::list_fields());
    DbError error;
    if (kept > 0 && !customs_lines::append_kept_lines(db, ADOQuery, &error))
        warn_db_failure(this, {}, error.text);
    ADOQuery->first();
}

void Tc_import_descrdialog::FormShow()
{
    Tbasicdialog::FormShow();
    shown_once_ = true;
    BitBtn_add->setFocus(Qt::OtherFocusReason);
}

// The keys click the buttons instead of calling the handlers, so a disabled button also disables
// its key, since Qt ignores click() on it. Combinations with Alt or Ctrl go to the base. Shift is
// not tested, so Shift+F2 saves as F2 does.
bool Tc_import_descrdialog::FormShortCut(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier))
        return Tbasicdialog::FormShortCut(key);
    switch (key.key()) {
    case Qt::Key_F1:
        BitBtn_add->click();
        return true;
    case Qt::Key_F2:
        BitBtn_save->click();
        return true;
    case Qt::Key_F3:
        BitBtn_update->click();
        return true;
    case Qt::Key_F5:
        BitBtn_prior->click();
        return true;
    case Qt::Key_F6:
        BitBtn_next->click();
        return true;
    case Qt::Key_Delete:
        BitBtn_del->click();
        return true;
    default:
        return Tbasicdialog::FormShortCut(key);
    }
}

// Tells whether a row still waits for a save. A closed list counts as having none, and the scan
// stops at the first marked row.
bool Tc_import_descrdialog::has_marked_lines() const
{
    if (!ADOQuery->is_active())
        return false;
    for (int r = 0; r < ADOQuery->record_count(); ++r)
        if (ADOQuery->value(r, field_idnum).toInt() != customs_lines::stored)
            return true;
    return false;
}

// True also covers the cases with nothing to do: waybill mode or a closed list. False means that
// the local write failed or that there is no data module. A failed write is reported here, and the
// callers in this dialog go on whatever the result.
bool Tc_import_descrdialog::keep_lines_locally()
{
    if (!menu_mode() || !ADOQuery->is_active())
        return true;
    TDataModule_m* local = TDataModule_m::instance();
    if (!local)
        return false;
    DbError error;
    if (!customs_lines::keep_marked_lines(local->ADOConnection_m(), *ADOQuery, &error)) {
        warn_db_failure(this, {}, error.text);
        return false;
    }
    return true;
}

// Opens the line dialog by its registered name on this dialog's own record set, so rows posted
// there appear in the grid without being copied back. Mode 1 adds a line and mode 2 changes the
// current one. The dialog's result is not looked at: the marked rows are kept locally after a
// cancel too.
void Tc_import_descrdialog::run_line_dialog(int mode)
{
    FormArgs args;
    args.mode = mode;
    args.texts = {jobno};
    args.numbers = {1};  // post-only: the lines are only marked here
    args.object = ADOQuery;
    QWidget* form = form_registry::create(QStringLiteral("c_import_adddescrdialog"), args);
    auto* dialog = qobject_cast<QDialog*>(form);
    // The form belongs to the caller. One that is not a dialog is deleted here, and if nothing was
    // created, deleting null has no effect.
    if (!dialog) {
        delete form;
        return;
    }
    seam::run_dialog(dialog);
    dialog->deleteLater();
    keep_lines_locally();
    // The row colour depends on idnum, so the visible rows are painted again once the line dialog
    // may have marked some.
    DBEh->viewport()->update();
}

void Tc_import_descrdialog::BitBtn_addClick()
{
    // Offline a waybill's lines cannot be read, so none are added to them.
    if (!ADOQuery->is_active() || (!menu_mode() && !online()))
        return;
    run_line_dialog(1);
}

// Changing needs a current row but no link: a row already in the list can be marked offline and
// saved later.
void Tc_import_descrdialog::BitBtn_updateClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    run_line_dialog(2);
    DBEh->setFocus(Qt::OtherFocusReason);
}

void Tc_import_descrdialog::BitBtn_priorClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    DBEh->setFocus(Qt::OtherFocusReason);
    ADOQuery->prior();
}

void Tc_import_descrdialog::BitBtn_nextClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    DBEh->setFocus(Qt::OtherFocusReason);
    ADOQuery->next();
}

// Sends the marked rows in one request and then settles each by its own answer. False means
// offline, a closed list, nothing marked or a failed request. True means that the answers were
// worked through, even if the server refused some rows; those keep their mark.
bool Tc_import_descrdialog::save_marked_lines()
{
    if (!online() || !ADOQuery->is_active())
        return false;
    if (!has_marked_lines()) {
        seam::warning(this, text_nothing_to_save);
        return false;
    }
    if (!savedescr_)
        savedescr_ = std::make_unique<Tsavedescr>();
    Tsavedescr& s = *savedescr_;
    const LoginValues& l = login();

    // The lines go in stored order, all in one request; the sort by idnum
    // comes after.
    ADOQuery->set_sort(QString());
    // Row numbers are collected before the request and used again after it, so the order of the
    // rows must not change in between: rows.at(i) and answers.at(i) speak of the same line. With
    // rows 0, 3 and 4 marked, answer 1 belongs to row 3.
    QList<int> rows;
    for (int r = 0; r < ADOQuery->record_count(); ++r)
        if (ADOQuery->value(r, field_idnum).toInt() != customs_lines::stored)
            rows.append(r);
    s.operator_ = l.login_userid;
    s.loc_code = l.login_station_code;
    QList<Tsavedescr::LineAnswer> answers;
    DbError error;
    // The controls are switched on again before the result is looked at, so the failure path below
    // cannot leave them disabled.
    ADOQuery->disable_controls();
    const bool ran = s.save_lines(*ADOQuery, rows, &answers, &error);
    ADOQuery->enable_controls();
    if (!ran) {
        // Nothing was stored: every line keeps its mark.
        Tlinkserver_status::report_failure(this, error, text_save_failed);
        return false;
    }
    const int sent = int(rows.size());
    bool stale = false;
    bool refused = false;
    ADOQuery->disable_controls();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Tsavedescr::LineAnswer& a = answers.at(i);
        if (a.return_value == Tsavedescr::goods_under_piece || a.return_value == Tsavedescr::piece_under_barcode) {
            refused = true;
            continue;
        }
        if (a.return_value == Tsavedescr::changed_elsewhere || a.return_value == Tsavedescr::gone) {
            stale = true;
            continue;
        }
        // Reached by accepted rows alone. The id and the version from the answer are stored
        // together with the new mark, because a later delete of this row sends both to the server.
        ADOQuery->set_current(rows.at(i));
        ADOQuery->edit();
        ADOQuery->set_field(field_idnum, int(customs_lines::stored));
        ADOQuery->set_field(QStringLiteral("id"), a.id);
        ADOQuery->set_field(QStringLiteral("row_version"), a.row_version);
        ADOQuery->post();
    }
    ADOQuery->enable_controls();
    keep_lines_locally();

    // The sort is meant to bring rows still marked 1 or 2 to the end, so testing the last row is
    // enough to know whether one is left. If the column ends stored, stored, 2, the warnings are
    // shown. This depends on the stored mark sorting before the other two.
    ADOQuery->set_sort(field_idnum);
    ADOQuery->last();
    if (ADOQuery->field(field_idnum).toInt() != customs_lines::stored) {
        if (refused)
            seam::warning(this, text_refused);
        if (stale)
            seam::warning(this, text_changed_elsewhere);
    } else {
        // No mark is left at this point, so the number of rows sent is also the number stored.
        seam::information(this, QStringLiteral("成功保存%1筆明細！！！").arg(sent));
    }
    return true;
}

// A row added here and not yet saved is unknown to the server and simply leaves the list. Any
// other row is deleted on the server first and stays in the list if that request fails.
void Tc_import_descrdialog::BitBtn_del1Click()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty() || !online())
        return;
    if (seam::ask(this, text_ask_delete) != seam::Yes)
        return;
    if (ADOQuery->field(field_idnum).toInt() != customs_lines::added) {
        if (!savedescr_)
            savedescr_ = std::make_unique<Tsavedescr>();
        Tsavedescr& s = *savedescr_;
        // The object is shared with save_marked_lines, so it is cleared before the values of the
        // delete are set.
        s.clear();
        s.id = ADOQuery->field(QStringLiteral("id")).toInt();
        s.row_version = ADOQuery->field(QStringLiteral("row_version")).toInt();
        s.operator_ = login().login_userid;
        s.isstatus = Tsavedescr::status_delete;
        if (!s.run(this, text_delete_failed))
            return;
        // Of the answers to a request that went through, this is the one that keeps the row. With
        // any other the row is removed below.
        if (s.last_return_value() == Tsavedescr::changed_elsewhere) {
            seam::warning(this, text_delete_changed);
            return;
        }
    }
    ADOQuery->remove();
    keep_lines_locally();
}

// Yes closes the window only if the save ran, No closes it without saving, and Cancel or a
// dismissed question leaves it open. Without marked rows nothing is asked. In menu mode the marked
// rows are written to the local table once more on the way out.
void Tc_import_descrdialog::reject()
{
    if (has_marked_lines()) {
        const seam::Button answer =
            seam::ask(this, text_ask_close, seam::Yes | seam::No | seam::Cancel, seam::No);
        if (answer == seam::Cancel || answer == seam::NoButton)
            return;
        if (answer == seam::Yes && !save_marked_lines())
            return;
    }
    keep_lines_locally();
    Tbasicdialog::reject();
}
