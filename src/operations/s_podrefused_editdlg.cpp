/*
 * Shows one refused scan record as a column of text edits under the reason for its refusal, and
 * writes the edited values back when the user saves. The constructor fills the edits from a
 * Correction, correction() gathers them into a new one, and BitBtn_saveClick() passes that with
 * the record's id to refused_pod::correct(). The id and status code are kept in members and are
 * not editable.
 */
#include "s_podrefused_editdlg.h"

#include "edit_new.h"
#include "namedcontrol.h"
#include "seam.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

Ts_podrefused_editdialog::Ts_podrefused_editdialog(qint64 id, const refused_pod::Correction& row,
                                                   const QString& reason, QWidget* parent)
    : TdialogForm(parent), id_(id), stat_code_(row.stat_code)
{
    setObjectName(QStringLiteral("s_podrefused_editdialog"));
    setWindowTitle(QStringLiteral("修改被拒收記錄"));
    setModal(true);

    auto* grid = new QGridLayout(Panel1);
    Label_reason = make_control<QLabel>(Panel1, "Label_reason", QStringLiteral("拒收原因：") + reason);
    Label_reason->setStyleSheet(QStringLiteral("color: red;"));
    Label_reason->setWordWrap(true);
    grid->addWidget(Label_reason, 0, 0, 1, 2);

    // Holds the address of the member pointer, so the loop below can create each edit and store it
    // in its member.
    struct Field {
        TEdit_new** edit;
        const char* name;
        const char* label;
        QString value;
    };
    // The order here is the order on screen. A column added here must also be read in
    // correction(), or its edited value is lost on saving.
    const Field fields[] = {
        {&Edit_jobno, "Edit_jobno", "運單號碼", row.jobno},
        {&Edit_refno, "Edit_refno", "轉單號碼", row.refno},
        {&Edit_bagno, "Edit_bagno", "袋號/代收款", row.bagno},
        {&Edit_ctrno, "Edit_ctrno", "代號", row.ctrno},
        {&Edit_ctrname, "Edit_ctrname", "名稱", row.ctrname},
        {&Edit_pcs, "Edit_pcs", "件數", row.pcs},
        {&Edit_n2, "Edit_n2", "重量", row.n2},
        {&Edit_scale_weig, "Edit_scale_weig", "复核重量", row.scale_weig},
        {&Edit_stat_date, "Edit_stat_date", "掃描日期", row.stat_date},
        {&Edit_date, "Edit_date", "掃描時間", row.date},
    };
    // Row 0 holds the reason, so the edits start at row 1.
    int line = 1;
    for (const Field& f : fields) {
        *f.edit = make_control<TEdit_new>(Panel1, f.name);
        (*f.edit)->setText(f.value);
        grid->addWidget(new QLabel(QString::fromUtf8(f.label), Panel1), line, 0);
        grid->addWidget(*f.edit, line, 1);
        ++line;
    }

    BitBtn_save = make_button<QPushButton>(this, "BitBtn_save", QStringLiteral("保存"));
    BitBtn_close = make_button<QPushButton>(this, "BitBtn_close", QStringLiteral("取消"));
    add_button_row({BitBtn_save, BitBtn_close}, false);
    connect(BitBtn_save, &QPushButton::clicked, this, [this] { BitBtn_saveClick(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { reject(); });
    // The height is taken from the size hint, so this has to come after all rows and buttons are
    // added.
    resize(420, sizeHint().height());
}

Ts_podrefused_editdialog::~Ts_podrefused_editdialog() = default;

// The status code comes from the member because no edit shows it. The other values are passed on
// as typed, numbers and dates included, as text.
refused_pod::Correction Ts_podrefused_editdialog::correction() const
{
    refused_pod::Correction c;
    c.stat_code = stat_code_;
    c.jobno = Edit_jobno->text();
    c.refno = Edit_refno->text();
    c.bagno = Edit_bagno->text();
    c.ctrno = Edit_ctrno->text();
    c.ctrname = Edit_ctrname->text();
    c.pcs = Edit_pcs->text();
    c.n2 = Edit_n2->text();
    c.scale_weig = Edit_scale_weig->text();
    c.stat_date = Edit_stat_date->text();
    c.date = Edit_date->text();
    return c;
}

// The dialog is accepted only after the row was stored, so an accepted result tells the caller
// that the correction is in place. On failure it returns early and the typed values remain for
// another try.
void Ts_podrefused_editdialog::BitBtn_saveClick()
{
    QString error;
    if (!refused_pod::correct(id_, correction(), &error)) {
        warn_db_failure(this, {}, error);
        return;
    }
    accept();
}
