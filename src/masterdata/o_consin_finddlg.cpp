/*
 * Builds the search form, turns the chosen radio button and the boxes into a
 * consignee::FindCondition, and reads the matching rows into a list owned elsewhere. A click on
 * the search button goes through BitBtn_saveClick, which trims and checks the boxes, then
 * condition(), which copies them, then run_search, which reopens the list and updates the count
 * label. FormShow sets own_station_ from the login and condition() puts it into each search, so
 * the dialog has to be shown before a search for the station limit to apply.
 */
#include "o_consin_finddlg.h"

#include "focuscolour.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The Enter key of the number pad carries KeypadModifier, so that flag is masked out before the
// test. Enter with Shift, Ctrl or Alt does not count.
bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The box trimmed in place; its text.
QString trimmed_box(QLineEdit* box)
{
    // The box is written only when trimming changed something, because setText moves the cursor
    // and emits textChanged. For example " A01 " becomes "A01", while "A01" is left alone.
    const QString text = box->text().trimmed();
    if (text != box->text())
        box->setText(text);
    return text;
}

}  // namespace

// The list and the count label are held in QPointers, which turn null if their owner deletes them
// first. The link is a plain pointer, so it must outlive the dialog.
To_consin_finddialog::To_consin_finddialog(RecordSet* list, ServerLink* link, QLabel* count, QWidget* parent)
    : Taddbasicdialog(parent), list_(list), link_(link), count_(count)
{
    setObjectName(QStringLiteral("o_consin_finddialog"));
    setWindowTitle(caption);
    BitBtn_save->setText(QStringLiteral("查找"));

    auto* client = new QVBoxLayout(Panel1);
    GroupBox1 = make_control<QGroupBox>(Panel1, "GroupBox1", QStringLiteral("條件查詢"));
    client->addWidget(GroupBox1);
    auto* grid = new QGridLayout(GroupBox1);
    // Counts the grid rows as they are filled. A choice and its box share a row, so only the
    // second addWidget of a pair advances it: Radio_5 takes row 0, the next three choices rows 1
    // to 3, Radio_4 row 4, and the combined boxes rows 5 to 8.
    int row = 0;
    // Made in tab order: each choice, then its boxes.
    Radio_5 = make_control<QRadioButton>(GroupBox1, "Radio_5", QStringLiteral("全部收件人資料"));
    grid->addWidget(Radio_5, row++, 0);
    Radio_1 = make_control<QRadioButton>(GroupBox1, "Radio_1", QStringLiteral("站點代號"));
    Edit_stano = make_control<QLineEdit>(GroupBox1, "Edit_stano");
    Edit_stano->setMaxLength(30);
    grid->addWidget(Radio_1, row, 0);
    grid->addWidget(Edit_stano, row++, 1, 1, 2);
    Radio_2 = make_control<QRadioButton>(GroupBox1, "Radio_2", QStringLiteral("客戶代號"));
    Edit_clno = make_control<QLineEdit>(GroupBox1, "Edit_clno");
    Edit_clno->setMaxLength(20);
    grid->addWidget(Radio_2, row, 0);
    grid->addWidget(Edit_clno, row++, 1, 1, 2);
    Radio_3 = make_control<QRadioButton>(GroupBox1, "Radio_3", QStringLiteral("簡    稱"));
    Edit_unifyno = make_control<QLineEdit>(GroupBox1, "Edit_unifyno");
    Edit_unifyno->setMaxLength(30);
    grid->addWidget(Radio_3, row, 0);
    grid->addWidget(Edit_unifyno, row++, 1, 1, 2);
    Radio_4 = make_control<QRadioButton>(GroupBox1, "Radio_4", QStringLiteral("組合查詢"));
    grid->addWidget(Radio_4, row++, 0);
    // Takes the member pointer by reference, so the new box is stored in the dialog's own field;
    // the label and the box use the same row before it advances.
    const auto combined = [&](QLineEdit*& box, const char* name, const char* label_name, const QString& label,
                              int size) {
        box = make_control<QLineEdit>(GroupBox1, name);
        box->setMaxLength(size);
        grid->addWidget(make_control<QLabel>(GroupBox1, label_name, label), row, 1);
        grid->addWidget(box, row++, 2);
    };
    combined(Edit_consinee, "Edit_consinee", "Label1", QStringLiteral("收件人"), 30);
    combined(Edit_tel, "Edit_tel", "Label2", QStringLiteral("收件電話"), 30);
    combined(Edit_consin, "Edit_consin", "Label3", QStringLiteral("收件公司"), 60);
    combined(Edit_cnaddr, "Edit_cnaddr", "Label4", QStringLiteral("收件地址"), 60);
    grid->setColumnStretch(2, 1);
    // The default choice agrees with the fallback in condition() and with the box that FormShow
    // focuses; change the three together.
    Radio_2->setChecked(true);
    resize(420, 330);

    // clicked comes from the user and not from setChecked, so selecting the default above moves no
    // focus.
    connect(Radio_1, &QRadioButton::clicked, this, [this] {
        if (Edit_stano->isEnabled())
            focus_field(Edit_stano);
    });
    connect(Radio_2, &QRadioButton::clicked, this, [this] { focus_field(Edit_clno); });
    connect(Radio_3, &QRadioButton::clicked, this, [this] { focus_field(Edit_unifyno); });
    connect(Radio_4, &QRadioButton::clicked, this, [this] { focus_field(Edit_consinee); });
    connect(BitBtn_save, &QPushButton::clicked, this, &To_consin_finddialog::BitBtn_saveClick);
}

To_consin_finddialog::~To_consin_finddialog() = default;

To_consin_finddialog* To_consin_finddialog::create_for_list(RecordSet* list, ServerLink* link, QLabel* count,
                                                            QWidget* parent)
{
    return new To_consin_finddialog(list, link, count, parent);
}

// The station limit is worked out again on each show from the current login, and both branches set
// the same three things, so nothing of an earlier restriction stays behind in them.
void To_consin_finddialog::FormShow()
{
    Taddbasicdialog::FormShow();
    const LoginValues& who = login();
    if (consignee::restricted(who.login_station_type, who.login_group)) {
        // Kept apart from the box because condition() sends it with every choice, not just with a
        // search by station.
        own_station_ = who.login_station_code;
        Edit_stano->setText(own_station_);
        Edit_stano->setReadOnly(true);
        Radio_5->setEnabled(false);
    } else {
        own_station_.clear();
        Edit_stano->setReadOnly(false);
        Radio_5->setEnabled(true);
    }
    focus_field(Edit_clno);
}

// The base class sees the key first. Enter then walks the combined boxes from Edit_consinee
// through Edit_tel and Edit_consin to Edit_cnaddr; in the last one, or anywhere else, it is
// reported as not taken.
bool To_consin_finddialog::FormShortCut(const QKeyEvent* key)
{
    if (Taddbasicdialog::FormShortCut(key))
        return true;
    if (!is_enter(key))
        return false;
    QWidget* focus = QApplication::focusWidget();
    QLineEdit* next = focus == Edit_consinee ? Edit_tel
        : focus == Edit_tel                  ? Edit_consin
        : focus == Edit_consin               ? Edit_cnaddr
                                             : nullptr;
    if (!next)
        return false;
    focus_field(next);
    return true;
}

consignee::FindCondition To_consin_finddialog::condition() const
{
    consignee::FindCondition c;
    // Radio_2 is not tested: it is the result when none of the others is checked.
    c.by = Radio_5->isChecked()   ? consignee::FindBy::All
        : Radio_1->isChecked()    ? consignee::FindBy::Station
        : Radio_3->isChecked()    ? consignee::FindBy::ShortName
        : Radio_4->isChecked()    ? consignee::FindBy::Combined
                                  : consignee::FindBy::Customer;
    // All boxes are copied whatever the choice, and by tells which of them counts. The text is
    // taken as it stands; trimming happens in BitBtn_saveClick, and just for the boxes of the
    // chosen condition.
    c.station = Edit_stano->text();
    c.clno = Edit_clno->text();
    c.unifyno = Edit_unifyno->text();
    c.consinee = Edit_consinee->text();
    c.tel = Edit_tel->text();
    c.consin = Edit_consin->text();
    c.cnaddr = Edit_cnaddr->text();
    c.own_station = own_station_;
    return c;
}

void To_consin_finddialog::BitBtn_saveClick()
{
    // The box of the chosen condition is trimmed in place; an empty one
    // searches nothing.
    if (Radio_1->isChecked()) {
        if (trimmed_box(Edit_stano).isEmpty())
            return;
    } else if (Radio_2->isChecked()) {
        if (trimmed_box(Edit_clno).isEmpty())
            return void(focus_field(Edit_clno));
    } else if (Radio_3->isChecked()) {
        if (trimmed_box(Edit_unifyno).isEmpty())
            return void(focus_field(Edit_unifyno));
    } else if (Radio_4->isChecked()) {
        bool any = false;
        // The trim stands left of the || so that it runs for all four boxes. With any first, the
        // boxes after the first filled one would be skipped and keep their blanks.
        for (QLineEdit* box : {Edit_consinee, Edit_tel, Edit_consin, Edit_cnaddr})
            any = !trimmed_box(box).isEmpty() || any;
        // One filled box is enough for a combined search; the other three may be empty.
        if (!any)
            return void(focus_field(Edit_consinee));
    } else if (!Radio_5->isChecked() || !Radio_5->isEnabled()) {
        return;
    }
    run_search(condition());
}

// The list is closed before the read, so a failed search leaves it closed with a count of 0
// instead of showing the previous result. A missing link counts as a failed read.
void To_consin_finddialog::run_search(const consignee::FindCondition& condition)
{
    if (!list_)
        return;
    const consignee::Query query = consignee::find_query(condition);
    list_->close();
    DbError error;
    bool opened = false;
    if (link_) {
        const QSqlDatabase db = link_->database(&error);
        // The query is tried only when the connection reported no error; either failure ends in
        // the same message below.
        opened = !error.is_error() && list_->open_query(db, query.sql, query.values, &error);
    }
    if (!opened) {
        seam::error(this, text_read_failed);
        if (count_)
            count_->setText(QStringLiteral("0"));
        return;
    }
    if (count_)
        count_->setText(QString::number(list_->record_count()));
}
