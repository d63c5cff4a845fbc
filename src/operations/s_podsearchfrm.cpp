/*
 * Runs a query by time against the server or the local buffer and exports the result to a
 * workbook. Both search buttons end in run_query, which takes the criteria from the inherited
 * fields, opens ADOQuery and puts the count into the window title. The same call tells the grid's
 * model which source filled it, because weights are shown differently for the two. The export runs
 * later from a timer and writes the grid and the title as they stand at that moment.
 */
#include "s_podsearchfrm.h"

#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule_m.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "podweightmodel.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "statformparts.h"
#include "xlsxsheetwriter.h"

#include <QComboBox>
#include <QStatusBar>
#include <QTimer>

namespace {

const QString text_query_failed = QStringLiteral("查詢數據失敗！！！");
// The number of days comes from podquery, so the message follows that constant.
const QString text_period_too_long =
    QStringLiteral("查詢所有站點時，查詢時間段不能超過%1天！！！").arg(podquery::longest_unnarrowed_days);

}  // namespace

// The buffer keeps weights in hundredths; a server list shows them as they
// come.
class Ts_podsearchForm::WeightModel : public PodWeightModel {
public:
    using PodWeightModel::PodWeightModel;
    // Set by run_query after each successful open: true for the local buffer, false for the
    // server.
    bool hundredths = false;

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The second branch names RecordSetModel on purpose: it steps over the PodWeightModel
        // override and gives the plain value.
        return hundredths ? PodWeightModel::data(index, role) : RecordSetModel::data(index, role);
    }
};

Ts_podsearchForm::Ts_podsearchForm(QWidget* parent) : Ts_podprintForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    ComboBox_code->clear();
    ComboBox_code->addItems({QStringLiteral("收件"), QStringLiteral("出貨"), QStringLiteral("到件"),
                             QStringLiteral("派件"), QStringLiteral("裝袋"), QStringLiteral("簽收")});
    // 打印 has nothing to print here, and nothing is counted.
    BitBtn2->hide();
    Status_pod->hide();

    model_ = new WeightModel(DBEh);
    DBEh->use_model(model_);

    Timer_excel = new QTimer(this);
    Timer_excel->setObjectName(QStringLiteral("Timer_excel"));
    // Starting a running timer restarts it, so two quick exports within the 500 ms end in one run,
    // with the file chosen last.
    Timer_excel->setSingleShot(true);
    Timer_excel->setInterval(500);
    connect(Timer_excel, &QTimer::timeout, this, [this] { Timer_excelTimer(); });

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn_search, &QPushButton::clicked, this, [this] { BitBtn_searchClick(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
}

Ts_podsearchForm::~Ts_podsearchForm() = default;

void Ts_podsearchForm::FormShow()
{
    Ts_podprintForm::FormShow();
    // Set after the base has run, so this caption stays whatever title the base leaves.
    setWindowTitle(caption);
}

QString Ts_podsearchForm::count_caption(bool server, int count)
{
    // With true and 12 this gives "POD查詢----服務器共查到12條記錄".
    return caption + (server ? QStringLiteral("----服務器共查到") : QStringLiteral("----本地共查到"))
        + QString::number(count) + QStringLiteral("條記錄");
}

podquery::ByTime Ts_podsearchForm::criteria() const
{
    podquery::ByTime c;
    c.operation = ComboBox_code->currentText().trimmed();
    c.from = start_time();
    c.to = end_time();
    // A counterpart counts only when its field is enabled and not blank; text left in a disabled
    // field is ignored. Should several qualify, the last one in this list wins.
    for (const Field f : {Field::Sector, Field::Prev, Field::Next, Field::Sector1})
        if (edit(f)->isEnabled() && !edit(f)->text().trimmed().isEmpty())
            c.counterpart = chosen(f).code;
    // A blank station or operator leaves the criterion at its default, whatever code was chosen
    // before.
    if (!Edit_loc->text().trimmed().isEmpty())
        c.station = chosen(Field::Loc).code;
    if (!Edit_oper->text().trimmed().isEmpty())
        c.operator_id = chosen(Field::Oper).code;
    return c;
}

void Ts_podsearchForm::BitBtn1Click()
{
    if (!login().login_online) {
        ask_reconnect(this);
        return;
    }
    run_query(true);
}

void Ts_podsearchForm::BitBtn_searchClick()
{
    run_query(false);
}

void Ts_podsearchForm::run_query(bool server)
{
    // An end before the start is a period without scans, not an error.
    const podquery::ByTime c = criteria();
    // The buffer holds a few days of one station: no bound there.
    if (server && podquery::too_broad(c)) {
        seam::warning(this, text_period_too_long);
        focus_field(DateTime_1);
        return;
    }

    DbError error;
    bool opened = false;
    if (server) {
        // Without a link, or without the local data module below, opened stays false and the
        // failure path is taken. A connection error also keeps the query from being run.
        if (ADOQuery_link) {
            const QSqlDatabase db = ADOQuery_link->database(&error);
            opened = !error.is_error() && podquery::open_by_time(ADOQuery, db, c, &error);
        }
    } else if (TDataModule_m* local = TDataModule_m::instance()) {
        opened = podquery::open_by_time(ADOQuery, local->ADOConnection_m(), c, &error);
    }
    if (!opened) {
        // The old rows go, so the 0 in the title is true and BitBtn3Click finds nothing to export.
        ADOQuery->close();
        setWindowTitle(count_caption(server, 0));
        // A server error goes to handle_db_error first, and the general message follows only if
        // that returns true. A local failure always shows it.
        if (!server || handle_db_error(this, error.text))
            seam::error(this, text_query_failed);
        return;
    }
    // The rows were opened before the flag changed, so the viewport is repainted to draw the
    // weights by the new rule.
    model_->hundredths = !server;
    DBEh->viewport()->update();
    setWindowTitle(count_caption(server, ADOQuery->record_count()));
    ADOQuery->first();
}

void Ts_podsearchForm::BitBtn3Click()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    const QString file = statform::ask_excel_file(this);
    if (file.isEmpty())
        return;
    // Kept in a member because the timer's handler gets no argument. The export starts only after
    // control has returned to the event loop.
    excel_file_ = file;
    Timer_excel->start();
}

void Ts_podsearchForm::Timer_excelTimer()
{
    const bool ok = write_workbook(export_xlsx_file_name(excel_file_));
    seam::show_plain(this, ok ? QStringLiteral("導出清單成功！！！") : QStringLiteral("導出清單失敗！！！"));
}

bool Ts_podsearchForm::write_workbook(const QString& file) const
{
    if (file.isEmpty() || !ADOQuery->is_active())
        return false;
    // Maps workbook columns to grid columns. With grid columns 0 and 2 visible it holds 0 and 2,
    // and grid column 2 lands in sheet column 2, right after the serial number and column 0.
    QList<int> shown;
    for (int i = 0; i < DBEh->column_count(); ++i)
        if (DBEh->column(i).visible)
            shown << i;
    const int rows = ADOQuery->record_count();
    // The two heading rows and the serial column count towards the limits: 10 records need 12
    // rows. The check stands before the writer is created, so a list that is too large starts no
    // file.
    if (rows + 2 > xlsx_max_rows || shown.size() + 1 > xlsx_max_columns)
        return false;

    XlsxSheetWriter out(file);
    out.text(0, 4, windowTitle());
    out.text(1, 0, QStringLiteral("序號"));
    for (int c = 0; c < shown.size(); ++c) {
        const GridColumn gc = DBEh->column(shown.at(c));
        out.text(1, c + 1, gc.title.isEmpty() ? gc.field : gc.title);
    }
    // As the grid shows them, in the grid's order.
    const RecordSetModel* model = DBEh->record_model();
    // Stops at the first failed write; close is still called and its result is the answer. Sheet
    // rows count from zero, so record 0 goes to row 2 with serial number 1.
    for (int r = 0; r < rows && out.ok(); ++r) {
        out.text(r + 2, 0, QString::number(r + 1));
        for (int c = 0; c < shown.size(); ++c) {
            const QString text = model->data(model->index(r, shown.at(c)), Qt::DisplayRole).toString();
            if (!text.isEmpty())
                out.text(r + 2, c + 1, text);
        }
    }
    return out.close();
}
