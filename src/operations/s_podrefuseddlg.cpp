/*
 * Shows rejected scan rows in a grid and passes the edit, resend and delete buttons on to
 * refused_pod. Each of these handlers first takes the id of the current row and gives up when
 * there is none; after the action it calls open_list, so the grid follows the table rather than
 * being patched by hand. A resend that puts a row back into the buffer also sets a flag, which the
 * opener can read once the dialog has closed.
 */
#include "s_podrefuseddlg.h"

#include "datagrid.h"
#include "dberror.h"
#include "gridcolumn.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "refusedpod.h"
#include "s_podrefused_editdlg.h"
#include "seam.h"
#include "tlinkserver_status.h"

#include <QPushButton>
#include <QVBoxLayout>

Ts_podrefused_dialog::Ts_podrefused_dialog(const QString& stat_code, QWidget* parent)
    : TdialogForm(parent), stat_code_(stat_code)
{
    setObjectName(QStringLiteral("s_podrefused_dialog"));
    setWindowTitle(QStringLiteral("被拒收的掃描記錄"));
    setModal(true);

    auto* column = new QVBoxLayout(Panel1);
    ADOQuery = make_control<RecordSet>(this, "ADOQuery");
    DBEh = make_control<DataGrid>(Panel1, "DBEh");
    DBEh->set_record_set(ADOQuery);
    DBEh->set_columns({
        grid_column("jobno", QStringLiteral("運單號碼"), 110),
        grid_column("bagno", QStringLiteral("袋號"), 90),
        grid_column("stat_code", QStringLiteral("掃描類型"), 60),
        grid_column("stat_name", QStringLiteral("狀態"), 120),
        grid_column("pcs", QStringLiteral("件數"), 50),
        grid_column("ctrno", QStringLiteral("代號"), 60),
        grid_column("ctrname", QStringLiteral("名稱"), 90),
        grid_column("date", QStringLiteral("掃描時間"), 150),
        grid_column("reason", QStringLiteral("拒收原因"), 220),
        grid_column("refused_at", QStringLiteral("拒收時間"), 150),
    });
    column->addWidget(DBEh, 1);

    BitBtn_edit = make_button<QPushButton>(this, "BitBtn_edit", QStringLiteral("修改"));
    BitBtn_resend = make_button<QPushButton>(this, "BitBtn_resend", QStringLiteral("重新上傳"));
    BitBtn_delete = make_button<QPushButton>(this, "BitBtn_delete", QStringLiteral("刪除"));
    BitBtn_close = make_button<QPushButton>(this, "BitBtn_close", QStringLiteral("關閉"));
    add_button_row({BitBtn_edit, BitBtn_resend, BitBtn_delete, BitBtn_close}, false);
    connect(BitBtn_edit, &QPushButton::clicked, this, [this] { BitBtn_editClick(); });
    connect(BitBtn_resend, &QPushButton::clicked, this, [this] { BitBtn_resendClick(); });
    connect(BitBtn_delete, &QPushButton::clicked, this, [this] { BitBtn_deleteClick(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { accept(); });
    resize(1180, 420);  // every column in sight
    // Comes last because open_list works on ADOQuery, which the grid must already be showing. A
    // failure is told there and the dialog still opens, with its result ignored here.
    open_list();
}

Ts_podrefused_dialog::~Ts_podrefused_dialog() = default;

bool Ts_podrefused_dialog::open_list()
{
    // Taken before the query is opened again, since that loses the position. On the call from the
    // constructor the query is not active yet, so this is -1 and no row is sought.
    const qint64 at = current_id();
    DbError error;
    if (!refused_pod::open(ADOQuery, stat_code_, &error)) {
        warn_table_open_failed(this, QStringLiteral("pod_refused"));
        return false;
    }
    if (at >= 0)
        ADOQuery->locate(QStringLiteral("id"), at);
    return true;
}

qint64 Ts_podrefused_dialog::current_id() const
{
    // The active test comes first so that a closed record set is never asked for rows or fields.
    // Callers take a negative value as "no current row".
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return -1;
    return ADOQuery->field(QStringLiteral("id")).toLongLong();
}

void Ts_podrefused_dialog::BitBtn_editClick()
{
    const qint64 id = current_id();
    if (id < 0)
        return;
    Ts_podrefused_editdialog dialog(id, refused_pod::correction_of(ADOQuery),
                                    ADOQuery->field(QStringLiteral("reason")).toString(), this);
    // A cancelled edit leaves the list as it is, without a new read.
    if (seam::run_dialog(&dialog) == QDialog::Accepted)
        open_list();
}

void Ts_podrefused_dialog::BitBtn_resendClick()
{
    const qint64 id = current_id();
    // The login flag is read after ask_reconnect, so a state changed by that call is the one that
    // counts.
    if (id < 0 || ask_reconnect(this) || !login().login_online.load())
        return;
    using O = refused_pod::Resent::Outcome;
    const refused_pod::Resent sent = refused_pod::resend(this, id);
    switch (sent.outcome) {
    case O::Taken: seam::information(this, QStringLiteral("重新上傳成功！！！")); break;
    case O::SetAside: break;  // the upload told the new reason
    case O::Kept: seam::warning(this, QStringLiteral("服務器沒有接收此記錄，已放回待上傳的列表中！！！")); break;
    case O::Stopped:
        // The upload told its failure; a list that did not open is told here.
        if (!sent.problem.isEmpty())
            seam::error(this, sent.problem);
        break;
    case O::NotSent: seam::warning(this, sent.problem); break;
    }
    // The flag is set here and never cleared, so a later resend that succeeds does not hide an
    // earlier row that went back.
    if (sent.outcome == O::Kept || sent.outcome == O::Stopped)
        buffer_changed_ = true;
    // Done for every outcome, as the row may have left the table or carry a new reason.
    open_list();
}

void Ts_podrefused_dialog::BitBtn_deleteClick()
{
    const qint64 id = current_id();
    if (id < 0)
        return;
    // Only an explicit Yes goes on; any other answer keeps the row.
    if (seam::ask(this, QStringLiteral("你真的要刪除這條記錄嗎？"), seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    QString error;
    if (!refused_pod::remove(id, &error))
        show_db_failure(this, {}, error);
    // Also reached after a failed delete, so the grid shows what the table really holds.
    open_list();
}
