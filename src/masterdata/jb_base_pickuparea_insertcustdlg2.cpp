/*
 * Collects customer codes in a memo, typed or picked from a lookup, and binds them one by one to
 * the area fixed at construction. Saving turns the memo into lines, lets pickup_binding::add_codes
 * run the save callback on them, and writes the remaining lines back, so the memo holds both the
 * input and the work still to do. Saving does not close the dialog, so the leftovers can be
 * corrected and saved again.
 */
#include "jb_base_pickuparea_insertcustdlg2.h"

#include "dataclass.h"
#include "focuscolour.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "pickuparea_binding.h"
#include "seam.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// The customer list of the lookups (kind 10).
constexpr int customer_lookup = 10;

}  // namespace

QString Tjb_base_pickuparea_insertcustdialog2::text_added(int count)
{
    return QStringLiteral("成功增加") + QString::number(count) + QStringLiteral("個客戶！！！");
}

Tjb_base_pickuparea_insertcustdialog2::Tjb_base_pickuparea_insertcustdialog2(int mode, const QString& area,
                                                                             RecordSet* customer_list,
                                                                             PickupCustomerSave save)
    : Taddbasic_newdialog(mode, caption_suffix, customer_list), area_(area), save_(std::move(save))
{
    setObjectName(QStringLiteral("jb_base_pickuparea_insertcustdialog2"));

    auto* column = new QVBoxLayout(Panel1);
    GroupBox1 = make_control<QGroupBox>(Panel1, "GroupBox1", QStringLiteral("請輸入需新增的客戶代號"));
    column->addWidget(GroupBox1);
    auto* row = new QHBoxLayout(GroupBox1);
    Memo_clno = make_control<QPlainTextEdit>(GroupBox1, "Memo_clno");
    Memo_clno->setTabChangesFocus(true);
    Memo_clno->setMinimumSize(220, 240);
    row->addWidget(Memo_clno, 1);
    BitBtn_clno = make_button(GroupBox1, "BitBtn_clno", QStringLiteral("..."));
    BitBtn_clno->setFixedWidth(28);
    row->addWidget(BitBtn_clno, 0, Qt::AlignTop);

    connect(BitBtn_clno, &QPushButton::clicked, this, &Tjb_base_pickuparea_insertcustdialog2::BitBtn_clnoClick);
    connect(BitBtn_save, &QPushButton::clicked, this, &Tjb_base_pickuparea_insertcustdialog2::BitBtn_saveClick);
}

Tjb_base_pickuparea_insertcustdialog2::~Tjb_base_pickuparea_insertcustdialog2() = default;

bool Tjb_base_pickuparea_insertcustdialog2::FormShortCut(const QKeyEvent* key)
{
    // Tested before the base sees the key, and only with the focus in the memo; elsewhere F4 goes
    // to the base.
    if (key->key() == Qt::Key_F4 && QApplication::focusWidget() == Memo_clno) {
        BitBtn_clnoClick();
        return true;
    }
    return Taddbasic_newdialog::FormShortCut(key);
}

bool Tjb_base_pickuparea_insertcustdialog2::FormKeyDown(QKeyEvent* key)
{
    if (pickup_binding::is_line_break(key) && QApplication::focusWidget() == Memo_clno)
        return false;
    return Taddbasic_newdialog::FormKeyDown(key);
}

void Tjb_base_pickuparea_insertcustdialog2::BitBtn_clnoClick()
{
    QString code, name;
    // A lookup that was cancelled or gave no code leaves the memo and its cursor untouched.
    if (!pick_code_name(code, name, customer_lookup) || code.isEmpty())
        return;
    QStringList lines = pickup_binding::memo_lines(Memo_clno->toPlainText());
    lines.append(code);
    Memo_clno->setPlainText(pickup_binding::memo_text(lines));
    // setPlainText leaves the cursor at the start; moving it to the end lets typing continue after
    // the added code.
    Memo_clno->moveCursor(QTextCursor::End);
}

void Tjb_base_pickuparea_insertcustdialog2::BitBtn_saveClick()
{
    if (Memo_clno->toPlainText().trimmed().isEmpty()) {
        focus_field(Memo_clno);
        return;
    }
    if (seam::ask(this, text_ask_add) != seam::Yes || !save_)
        return;
    QStringList lines = pickup_binding::memo_lines(Memo_clno->toPlainText());
    const pickup_binding::Walk walk = pickup_binding::add_codes(lines, [this](const QString& code) {
        // Fresh values for each code, with just the code and the area filled in. The false below
        // keeps a refusal from being shown for each code, since the unknown ones are announced
        // once at the end.
        PickupCustomerValues values;
        values.clno = code;
        values.pickuparea = area_;
        return save_(this, DataClass::op_add, false, values, DataSource);
    });
    // Written back before the outcome is checked: after a failed walk too, codes already bound
    // must be gone from the memo, or the next save would send them again.
    Memo_clno->setPlainText(pickup_binding::memo_text(lines));
    if (!walk.finished)
        return;
    seam::information(this, text_added(walk.added));
    // Lines left after a finished walk are the codes that were not bound; they are still in the
    // memo when the message appears.
    if (!lines.isEmpty())
        seam::information(this, text_unknown);
}
