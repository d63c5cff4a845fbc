/*
 * Builds the search dialog of the customer list and turns the chosen radio button and its texts
 * into a query that the list window runs. Whether the user is unrestricted is settled once, at
 * construction; FormShow locks the controls by it, and BitBtn_saveClick passes the same flag into
 * the query. custfile decides which boxes a choice uses and whether the texts suffice, so this
 * class only maps buttons to choices and moves the focus.
 */
#include "o_cust_finddlg.h"

#include "custfile.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "o_custfrm.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The login values are read here and not again for the restriction, so the login has to be
// complete before the dialog is created.
To_cust_finddialog::To_cust_finddialog(To_custForm* window, QWidget* parent)
    : Taddbasicdialog(parent),
      unrestricted(custfile::unrestricted(login().login_station_type, login().login_group)),
      window_(window)
{
    setObjectName(QStringLiteral("o_cust_finddialog"));
    setWindowTitle(caption);
    BitBtn_save->setText(QStringLiteral("查找"));

    auto* outer = new QVBoxLayout(Panel1);
    GroupBox1 = make_control<QGroupBox>(Panel1, "GroupBox1", QStringLiteral("條件查詢"));
    outer->addWidget(GroupBox1);
    auto* grid = new QGridLayout(GroupBox1);
    int row = 0;
    // The radio comes in by reference so that the member is set, but the box by value: it must be
    // created before the call. A null box leaves the second column empty.
    const auto line = [&](QRadioButton*& radio, const char* name, const QString& text, QWidget* box) {
        radio = make_control<QRadioButton>(GroupBox1, name, text);
        grid->addWidget(radio, row, 0);
        if (box)
            grid->addWidget(box, row, 1);
        ++row;
        // clicked fires on a user's click but not on setChecked(), so choosing the default below
        // does not move the focus. The pointer is captured by value because the reference
        // parameter ends with the call.
        connect(radio, &QRadioButton::clicked, this, [this, r = radio] { radio_chosen(r); });
    };
    line(Radio_5, "Radio_5", QStringLiteral("全部客戶資料"), nullptr);
    Edit_stano = make_control<TEdit_new>(GroupBox1, "Edit_stano");
    line(Radio_1, "Radio_1", QStringLiteral("站點代號"), Edit_stano);
    Edit_clno = make_control<TEdit_new>(GroupBox1, "Edit_clno");
    line(Radio_2, "Radio_2", QStringLiteral("客戶代號"), Edit_clno);
    Edit_unifyno = make_control<TEdit_new>(GroupBox1, "Edit_unifyno");
    line(Radio_3, "Radio_3", QStringLiteral("簡    稱"), Edit_unifyno);
    line(Radio_6, "Radio_6", QStringLiteral("代    理"), nullptr);
    line(Radio_7, "Radio_7", QStringLiteral("公共客戶"), nullptr);
    line(Radio_4, "Radio_4", QStringLiteral("組合查詢"), nullptr);

    auto* combined = make_control<QFrame>(GroupBox1, "Panel3");
    auto* boxes = new QGridLayout(combined);
    int at = 0;
    const auto box = [&](TEdit_new*& edit, const char* name, const QString& caption) {
        boxes->addWidget(make_control<QLabel>(combined, "", caption), at, 0);
        edit = make_control<TEdit_new>(combined, name);
        boxes->addWidget(edit, at, 1);
        ++at;
    };
    box(Edit_consinee, "Edit_consinee", QStringLiteral("客戶全稱"));
    box(Edit_tel, "Edit_tel", QStringLiteral("電    話"));
    box(Edit_consin, "Edit_consin", QStringLiteral("聯 絡 人"));
    box(Edit_cnaddr, "Edit_cnaddr", QStringLiteral("中文地址"));
    // After the last line() call row already points below Radio_4, so the frame goes under it,
    // across both columns.
    grid->addWidget(combined, row, 0, 1, 2);
    // Matches the focus FormShow sets and the starting value of choice in BitBtn_saveClick; change
    // the three together.
    Radio_2->setChecked(true);

    // Enter walks through the combined boxes in their order; the last one has no further step
    // here.
    connect(Edit_consinee, &QLineEdit::returnPressed, this, [this] { focus_field(Edit_tel); });
    connect(Edit_tel, &QLineEdit::returnPressed, this, [this] { focus_field(Edit_consin); });
    connect(Edit_consin, &QLineEdit::returnPressed, this, [this] { focus_field(Edit_cnaddr); });
    connect(BitBtn_save, &QPushButton::clicked, this, &To_cust_finddialog::BitBtn_saveClick);
}

To_cust_finddialog::~To_cust_finddialog() = default;

void To_cust_finddialog::FormShow()
{
    Taddbasicdialog::FormShow();
    // A restricted user keeps the station search, but with the own code fixed in the box. The
    // choices for all customers, agents and public customers are switched off.
    if (!unrestricted) {
        Edit_stano->setReadOnly(true);
        Edit_stano->setText(login().login_station_code);
        for (QRadioButton* r : {Radio_5, Radio_6, Radio_7})
            r->setEnabled(false);
    }
    focus_field(Edit_clno);
}

void To_cust_finddialog::radio_chosen(QRadioButton* radio)
{
    if (radio == Radio_1) {
        // A read-only box still counts as enabled, so a restricted user gets the focus there too.
        if (Edit_stano->isEnabled())
            focus_field(Edit_stano);
    } else if (radio == Radio_2) {
        focus_field(Edit_clno);
    } else if (radio == Radio_3 || radio == Radio_6 || radio == Radio_7) {
        focus_field(Edit_unifyno);
    } else if (radio == Radio_4) {
        focus_field(Edit_consinee);
    }
}

void To_cust_finddialog::BitBtn_saveClick()
{
    // Has to come first, since standard_file is read from the window further down.
    if (!window_)
        return;
    using custfile::Choice;
    // Stands for Radio_2, which is why the chain below does not test it.
    Choice choice = Choice::code;
    if (Radio_5->isChecked())
        choice = Choice::all;
    else if (Radio_1->isChecked())
        choice = Choice::station;
    else if (Radio_3->isChecked())
        choice = Choice::short_name;
    else if (Radio_6->isChecked())
        choice = Choice::agents;
    else if (Radio_7->isChecked())
        choice = Choice::public_customers;
    else if (Radio_4->isChecked())
        choice = Choice::combined;

    const auto trim = [](TEdit_new* box) { box->setText(box->text().trimmed()); };
    // Only the boxes the choice uses are trimmed, and the trimmed text is written back so the user
    // sees what is searched.
    switch (custfile::box_of(choice)) {
    case custfile::Box::stano: trim(Edit_stano); break;
    case custfile::Box::clno: trim(Edit_clno); break;
    case custfile::Box::cname: trim(Edit_unifyno); break;
    case custfile::Box::combined:
        for (TEdit_new* b : {Edit_consinee, Edit_tel, Edit_consin, Edit_cnaddr})
            trim(b);
        break;
    case custfile::Box::none: break;
    }
    // All seven texts go along whatever the choice, so boxes not used by it may still carry
    // untrimmed text; search_query gets the choice to tell them apart.
    custfile::SearchTexts texts;
    texts.stano = Edit_stano->text();
    texts.clno = Edit_clno->text();
    texts.cname = Edit_unifyno->text();
    texts.chname = Edit_consinee->text();
    texts.phone = Edit_tel->text();
    texts.contact = Edit_consin->text();
    texts.address = Edit_cnaddr->text();
    const std::optional<custfile::ListQuery> query = custfile::search_query(
        window_->standard_file, choice, texts, !unrestricted, login().login_station_code);
    // No query means no search: the dialog stays as it is and the focus returns to the box of the
    // choice. For the remaining choices it does not move.
    if (!query) {
        switch (choice) {
        case Choice::code: focus_field(Edit_clno); break;
        case Choice::short_name: focus_field(Edit_unifyno); break;
        case Choice::combined: focus_field(Edit_consinee); break;
        default: break;
        }
        return;
    }
    window_->run_search(*query, this);
}
