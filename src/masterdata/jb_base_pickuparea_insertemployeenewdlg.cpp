/*
 * Builds a list of courier codes in a memo, typed or taken from a grid of couriers, and binds them
 * to one pickup area. Two record sets are in play: couriers_, bound in FormShow, feeds the grid,
 * while DataSource, the panel's list, is passed to each save. The three ways of taking codes from
 * the grid change only the memo; nothing is sent until BitBtn_saveClick walks its lines. Saving
 * leaves the dialog open, with the unbound codes still in the memo.
 */
#include "jb_base_pickuparea_insertemployeenewdlg.h"

#include "d_jb_base_pickuparea.h"
#include "datagrid.h"
#include "link_masterdata.h"
#include "namedcontrol.h"
#include "pickuparea_binding.h"
#include "recordset.h"
#include "seam.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The couriers of the master data (外務 of the courier cache).
constexpr int courier_type = 3;
const QString member_field = QStringLiteral("member");

}  // namespace

QString Tjb_base_pickuparea_insertemployeenewdialog::text_added(int count)
{
    return QStringLiteral("成功增加") + QString::number(count) + QStringLiteral("個外務員！！！");
}

Tjb_base_pickuparea_insertemployeenewdialog::Tjb_base_pickuparea_insertemployeenewdialog(int mode,
                                                                                         const QString& area,
                                                                                         RecordSet* courier_list,
                                                                                         const QString& operator_id)
    : Taddbasic_newdialog(mode, caption_suffix, courier_list, caption), area_(area), operator_id_(operator_id)
{
    setObjectName(QStringLiteral("jb_base_pickuparea_insertemployeenewdialog"));
    resize(620, 400);

    auto* halves = new QHBoxLayout(Panel1);
    GroupBox1 = make_control<QGroupBox>(Panel1, "GroupBox1", QStringLiteral("請輸入外務員代號"));
    auto* left = new QVBoxLayout(GroupBox1);
    Memo_Sector = make_control<QPlainTextEdit>(GroupBox1, "Memo_Sector");
    Memo_Sector->setTabChangesFocus(true);
    left->addWidget(Memo_Sector);
    halves->addWidget(GroupBox1, 2);

    auto* buttons = new QVBoxLayout;
    BitBtn2 = make_button(Panel1, "BitBtn2", QStringLiteral("<"));
    BitBtn3 = make_button(Panel1, "BitBtn3", QStringLiteral("<<"));
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    halves->addLayout(buttons);

    GroupBox2 = make_control<QGroupBox>(Panel1, "GroupBox2", QStringLiteral("請選擇外務員代號"));
    auto* right = new QVBoxLayout(GroupBox2);
    DBEh = make_control<DataGrid>(GroupBox2, "DBEh");
    // A click in any column selects the whole courier, not a single cell.
    DBEh->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBEh->set_columns({
        {member_field, QStringLiteral("外務代號"), true, 80},
        {QStringLiteral("name"), QStringLiteral("外務名稱"), true, 110},
        {QStringLiteral("loc_code"), QStringLiteral("所屬站點"), true, 70},
    });
    right->addWidget(DBEh);
    halves->addWidget(GroupBox2, 3);

    connect(DBEh, &QAbstractItemView::doubleClicked, this,
            &Tjb_base_pickuparea_insertemployeenewdialog::DBEhDblClick);
    connect(BitBtn2, &QPushButton::clicked, this, &Tjb_base_pickuparea_insertemployeenewdialog::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tjb_base_pickuparea_insertemployeenewdialog::BitBtn3Click);
    connect(BitBtn_save, &QPushButton::clicked, this, &Tjb_base_pickuparea_insertemployeenewdialog::BitBtn_saveClick);
}

// Defined here because the unique_ptr to Tjb_Base_PickUpArea_Sector can only delete a complete
// type, and the header merely declares it.
Tjb_base_pickuparea_insertemployeenewdialog::~Tjb_base_pickuparea_insertemployeenewdialog() = default;

void Tjb_base_pickuparea_insertemployeenewdialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    RecordSet* source = nullptr;
    Tlink_masterdata link;
    // couriers_ changes only when the bind succeeds. After a failure on the first show it stays
    // null, the grid gets no record set, and the "<" and "<<" handlers return without doing
    // anything. The pointer is borrowed; the dialog does not delete it.
    if (link.bind(source, courier_type))
        couriers_ = source;
    DBEh->set_record_set(couriers_);
}

bool Tjb_base_pickuparea_insertemployeenewdialog::FormKeyDown(QKeyEvent* key)
{
    if (pickup_binding::is_line_break(key) && QApplication::focusWidget() == Memo_Sector)
        return false;
    return Taddbasic_newdialog::FormKeyDown(key);
}

bool Tjb_base_pickuparea_insertemployeenewdialog::add_current()
{
    // Guards against no cache, a closed one, and an open one without a current row. A true result
    // therefore also tells BitBtn2Click that couriers_ is not null.
    if (!couriers_ || !couriers_->is_active() || couriers_->current() < 0)
        return false;
    const QString code = couriers_->field(member_field).toString().trimmed();
    QStringList lines = pickup_binding::memo_lines(Memo_Sector->toPlainText());
    // The memo is read anew on each call, so codes typed by hand count as duplicates as well.
    if (pickup_binding::is_listed(lines, code)) {
        seam::warning(this, text_listed);
        return false;
    }
    lines.append(code);
    Memo_Sector->setPlainText(pickup_binding::memo_text(lines));
    return true;
}

void Tjb_base_pickuparea_insertemployeenewdialog::DBEhDblClick()
{
    add_current();
}

void Tjb_base_pickuparea_insertemployeenewdialog::BitBtn2Click()
{
    // The row advances only after a code was added; after the duplicate warning it stays on the
    // courier in question. Repeated clicks thus work down the grid.
    if (add_current())
        couriers_->next();
}

void Tjb_base_pickuparea_insertemployeenewdialog::BitBtn3Click()
{
    if (!couriers_ || !couriers_->is_active())
        return;
    QStringList lines = pickup_binding::memo_lines(Memo_Sector->toPlainText());
    // Reads by row number instead of stepping through the set with next. Each code is checked
    // against the growing list, so repeats within the grid are dropped too: a memo with A1 and
    // rows A1, A2, A2 end as A1, A2. Blank codes are skipped.
    for (int row = 0; row < couriers_->record_count(); ++row) {
        const QString code = couriers_->value(row, member_field).toString().trimmed();
        if (!code.isEmpty() && !pickup_binding::is_listed(lines, code))
            lines.append(code);
    }
    // One write after the loop, instead of rebuilding the memo for each courier.
    Memo_Sector->setPlainText(pickup_binding::memo_text(lines));
}

void Tjb_base_pickuparea_insertemployeenewdialog::BitBtn_saveClick()
{
    if (seam::ask(this, text_ask_add) != seam::Yes)
        return;
    // Created at the first confirmed save and reused for later ones, which is why the callback
    // below sets every field it uses for each code.
    if (!sector_)
        sector_ = std::make_unique<Tjb_Base_PickUpArea_Sector>();
    QStringList lines = pickup_binding::memo_lines(Memo_Sector->toPlainText());
    const pickup_binding::Walk walk = pickup_binding::add_codes(lines, [this](const QString& code) {
        // The answers of the last courier must not travel with the next.
        sector_->PickUpArea = area_;
        sector_->Member = code;
        sector_->Name.clear();
        sector_->Phone.clear();
        sector_->ReceType.clear();
        sector_->Operator = operator_id_;
        // The answer goes back to add_codes, which decides from it what happens to the line. The
        // final false is the show-refusal flag, so unknown couriers raise no message of their own.
        return sector_->save(DataClass::op_add, DataSource, this, false);
    });
    // The memo is updated even when the walk broke off, so a second attempt does not repeat the
    // couriers already bound.
    Memo_Sector->setPlainText(pickup_binding::memo_text(lines));
    if (!walk.finished)
        return;
    seam::information(this, text_added(walk.added));
    if (!lines.isEmpty())
        seam::information(this, text_unknown);
}
