/*
 * Queries the server's operation log by time or by waybill numbers and shows the rows in the
 * inherited grid. FormShow sets the default period, fixes the station and user fields according to
 * the login, and loads the kinds. A lookup's choice comes back through choose_station or
 * choose_user, which store the code for the query and the name for display. BitBtn1Click builds a
 * statement from the page in front, opens it in ADOQuery and shows the count. A disabled edit is
 * the only mark of a fixed field, and both pages rely on it to restrict the query.
 */
#include "bsystem_managefrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "combohelpers.h"
#include "datagrid.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "listonly.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "operationlog.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "statformparts.h"
#include "tlinkserver_status.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

QPointer<Tbsystem_manageform> bsystem_manageform;

namespace {

// Enter on the numeric keypad carries KeypadModifier, so that flag is masked out first.
// Shift+Enter and Ctrl+Enter do not count and pass on to the control.
bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool is_f4(const QKeyEvent* key)
{
    return key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier;
}

}  // namespace

TComboBox_kind::TComboBox_kind(QWidget* parent) : FieldFocus<QComboBox, TComboBox_kind, FocusPaint::colour>(parent)
{
    setEditable(true);
    // Qt would otherwise add a typed text to the items when Enter is pressed, and the check on
    // leaving the box, which compares with the items, would then accept it.
    setInsertPolicy(QComboBox::NoInsert);
}

Tbsystem_manageform::Tbsystem_manageform(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(QStringLiteral("bsystem_manageform"));
    setWindowTitle(QStringLiteral("系統監控"));
    // The newest monitor becomes the target of lookup choices until another one asks. The QPointer
    // turns null by itself when the window is destroyed.
    bsystem_manageform = this;

    // The list window's toolbar: only EXCEL and 關閉 serve a log.
    for (TBitBtn* b : {BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_delete, BitBtn_print})
        b->hide();
    Label106->setText(QStringLiteral("共查到      筆數據"));
    Label106->show();
    Label_count->show();

    PageControl1 = make_control<QTabWidget>(Panel1, "PageControl1");
    // Both pages are made without a parent because addTab hands them to the tab widget, which then
    // owns them.
    TabSheet1 = make_control<QWidget>(nullptr, "TabSheet1");
    TabSheet2 = make_control<QWidget>(nullptr, "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("按操作時間查詢"));
    PageControl1->addTab(TabSheet2, QStringLiteral("按運單號碼查詢"));

    QWidget* page = TabSheet1;
    Label1 = make_control<QLabel>(page, "Label1", QStringLiteral("起始時間"));
    DateTime1 = statform::date_picker(page, "DateTime1");
    DateTime1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Time1 = statform::time_picker(page, "Time1");
    Time1->setDisplayFormat(QStringLiteral("HH:mm"));
    Label2 = make_control<QLabel>(page, "Label2", QStringLiteral("終止時間"));
    DateTime2 = statform::date_picker(page, "DateTime2");
    DateTime2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Time2 = statform::time_picker(page, "Time2");
    Time2->setDisplayFormat(QStringLiteral("HH:mm"));
    // Builds a label, an edit and a "..." button and stores them in the members passed by
    // reference, so that the station and user fields are made alike.
    const auto lookup_edit = [page](const char* label_name, const QString& caption, QLabel*& label,
                                    const char* edit_name, TEdit_new*& edit, const char* button_name,
                                    TBitBtn*& button) {
        label = make_control<QLabel>(page, label_name, caption);
        edit = make_control<TEdit_new>(page, edit_name);
        edit->setMinimumWidth(120);
        button = make_button<TBitBtn>(page, button_name, QStringLiteral("..."));
        // A click on the button then does not take the focus out of the edit, and leaving the edit
        // is what makes check_edit judge its text.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedWidth(26);
    };
    lookup_edit("Label3", QStringLiteral("站    點"), Label3, "Edit_stano", Edit_stano, "BitBtn_stano", BitBtn_stano);
    lookup_edit("Label4", QStringLiteral("用    戶"), Label4, "Edit_userid", Edit_userid, "BitBtn_userid",
                BitBtn_userid);
    Label5 = make_control<QLabel>(page, "Label5", QStringLiteral("類    型"));
    ComboBox_type = make_control<TComboBox_kind>(page, "ComboBox_type");
    ComboBox_type->setMinimumWidth(120);

    auto* grid = new QGridLayout(page);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DateTime1, 0, 1);
    grid->addWidget(Time1, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(DateTime2, 1, 1);
    grid->addWidget(Time2, 1, 2);
    grid->addWidget(Label3, 0, 3);
    grid->addWidget(Edit_stano, 0, 4);
    grid->addWidget(BitBtn_stano, 0, 5);
    grid->addWidget(Label4, 1, 3);
    grid->addWidget(Edit_userid, 1, 4);
    grid->addWidget(BitBtn_userid, 1, 5);
    grid->addWidget(Label5, 0, 6);
    grid->addWidget(ComboBox_type, 0, 7);
    grid->setColumnStretch(8, 1);

    Memo = make_control<QPlainTextEdit>(TabSheet2, "Memo");
    Memo->setFixedHeight(60);
    auto* numbers = new QVBoxLayout(TabSheet2);
    numbers->addWidget(Memo);

    BitBtn1 = make_button<TBitBtn>(Panel1, "BitBtn1", QStringLiteral("查詢"));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(PageControl1, 1);
    row->addWidget(BitBtn1, 0, Qt::AlignBottom);
    header_layout()->addLayout(row);

    setTabOrder(DateTime1, Time1);
    setTabOrder(Time1, DateTime2);
    setTabOrder(DateTime2, Time2);
    setTabOrder(Time2, Edit_stano);
    setTabOrder(Edit_stano, Edit_userid);
    setTabOrder(Edit_userid, ComboBox_type);

    QList<GridColumn> columns;
    // The grid takes its fields and titles from operation_log, which also builds the statements,
    // so the columns are not listed a second time here.
    for (const operation_log::Column& c : operation_log::columns())
        columns.append(GridColumn{c.field, c.title});
    DBEh->set_columns(columns);

    for (QWidget* w : {static_cast<QWidget*>(DateTime1), static_cast<QWidget*>(Time1),
                       static_cast<QWidget*>(DateTime2), static_cast<QWidget*>(Time2)})
        statform::enter_moves_on(w);
    // Enter does more than move on in some of these fields, and F4 opens a lookup in two of them,
    // so their keys go through this window's eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(Edit_stano), static_cast<QWidget*>(Edit_userid),
                       static_cast<QWidget*>(ComboBox_type), static_cast<QWidget*>(Memo)})
        w->installEventFilter(this);
    if (ComboBox_type->lineEdit())
        ComboBox_type->lineEdit()->installEventFilter(this);

    connect(Edit_stano, &TEdit_new::exited, this, [this] { check_edit(true); });
    connect(Edit_userid, &TEdit_new::exited, this, [this] { check_edit(false); });
    connect(ComboBox_type, &TComboBox_kind::exited, this, [this] { ComboBox_typeExit(); });
    connect(BitBtn_stano, &QPushButton::clicked, this, [this] { BitBtn_stanoClick(); });
    connect(BitBtn_userid, &QPushButton::clicked, this, [this] { BitBtn_useridClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Connected only now because adding the first tab already changes the current page, and
    // show_page needs DateTime1 and Memo to exist.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { show_page(index); });
    // The caption of the single search field, jobno, which FormShow sets.
    GroupBox1->set_titles({QStringLiteral("運單號碼")});
}

Tbsystem_manageform::~Tbsystem_manageform() = default;

void Tbsystem_manageform::FormShow()
{
    TtabletoolForm::FormShow();

    search_fields = QStringList{QStringLiteral("jobno")};

    // One reading of the clock serves both ends, so the period is exactly one day by the calendar:
    // opened on the 10th at 14:30, it runs from the 9th at 14:30 to the 10th at 14:30.
    const QDateTime now = app_now();
    statform::set_period_value(DateTime1, Time1, now.date().addDays(-1), now.time());
    statform::set_period_value(DateTime2, Time2, now.date(), now.time());

    // Only the centres' users look beyond their own station, and only the
    // administrator groups beyond their own entries.
    const LoginValues& l = login();
    const QString type = l.login_station_type.trimmed();
    // Types 2 and 4 keep a free station field. With any other type, an empty one included, the
    // login's station is filled in and the field is disabled, which BitBtn1Click later reads as
    // fixed.
    if (type != QLatin1String("2") && type != QLatin1String("4")) {
        choose_station(l.login_station_code, l.login_station_name);
        Edit_stano->setEnabled(false);
        BitBtn_stano->setEnabled(false);
    }
    // Only the first five letters count, in either case: a group "admin2" leaves the user field
    // free, while "user1" fixes it to the login's own user.
    if (l.login_group.left(5).toUpper() != QLatin1String("ADMIN")) {
        choose_user(l.login_userid, l.login_username);
        Edit_userid->setEnabled(false);
        BitBtn_userid->setEnabled(false);
    }

    // The empty item comes first whatever the server says, so an empty kind
    // can always be left.
    ComboBox_type->clear();
    ComboBox_type->addItem(QString());
    if (ADOQuery_link) {
        DbError error;
        const QSqlDatabase db = ADOQuery_link->database(&error);
        RecordSet kinds;
        const operation_log::Statement s = operation_log::kinds();
        // When the connection or the select fails, the box keeps just its empty item and the
        // window can still be used.
        if (run_select(this, &kinds, db, s.sql, QStringLiteral("sysname"), s.values)) {
            for (int r = 0; r < kinds.record_count(); ++r)
                ComboBox_type->addItem(kinds.value(r, 0).toString());
        }
    }
    ComboBox_type->setCurrentIndex(0);

    PageControl1->setCurrentIndex(0);
    // Called directly because setCurrentIndex sends no signal when page 0 is already in front, and
    // the focus would then not be set.
    show_page(0);
}

// Code and name must change together: the query uses the code, while check_edit compares the text
// with the name. Setting one alone would show one station and search another.
void Tbsystem_manageform::choose_station(const QString& code, const QString& name)
{
    stano = code;
    station = name;
    Edit_stano->setText(name);
}

// Serves both a lookup's choice and the login's own user in FormShow. The name may be empty while
// the code is set.
void Tbsystem_manageform::choose_user(const QString& code, const QString& name)
{
    userid = code;
    username = name;
    Edit_userid->setText(name);
}

void Tbsystem_manageform::BitBtn_stanoClick()
{
    open_lookup_for(true);
}

void Tbsystem_manageform::BitBtn_useridClick()
{
    open_lookup_for(false);
}

void Tbsystem_manageform::open_lookup_for(bool station_field)
{
    TBitBtn* button = station_field ? BitBtn_stano : BitBtn_userid;
    // Button and edit are disabled together, so this test also stops a call that does not come
    // from a click, and a fixed station or user cannot be replaced.
    if (!button->isEnabled())
        return;
    // With two monitors open, the choice goes to the one that asked.
    bsystem_manageform = this;
    if (station_field)
        open_lookup(station_list_kind, station_caller_code, this);
    else
        open_lookup(user_list_kind, user_caller_code, this);
    focus_field(station_field ? Edit_stano : Edit_userid);
}

void Tbsystem_manageform::check_edit(bool station_field)
{
    // The references let one body serve both fields; clearing code or name below clears the member
    // itself.
    TEdit_new* edit = station_field ? Edit_stano : Edit_userid;
    QString& code = station_field ? stano : userid;
    QString& name = station_field ? station : username;
    const QString text = edit->text().trimmed();
    if (text != edit->text())
        edit->setText(text);
    if (text.isEmpty()) {
        code.clear();
        name.clear();
        return;
    }
    // Only the name last chosen is accepted, since its code is the one remembered. With "ABC"
    // chosen, " ABC " is trimmed and passes, while "AB" brings the warning. The server is not
    // asked, so even an existing name must come through the lookup.
    if (text == name)
        return;
    seam::warning(this, station_field ? QStringLiteral("站點不存在！！！") : QStringLiteral("用戶不存在！！！"));
    take_focus_back(edit);
}

void Tbsystem_manageform::ComboBox_typeExit()
{
    // The focus returns to the box until its text matches an item; the empty item added in
    // FormShow is the way out.
    if (!match_combo_item(ComboBox_type))
        take_focus_back(ComboBox_type);
}

void Tbsystem_manageform::show_page(int index)
{
    // The casts give both branches the one type that the conditional operator needs.
    focus_field(index == 1 ? static_cast<QWidget*>(Memo) : static_cast<QWidget*>(DateTime1));
}

void Tbsystem_manageform::show_count(int rows)
{
    Label_count->setText(QString::number(rows));
}

void Tbsystem_manageform::BitBtn1Click()
{
    operation_log::Statement statement;
    if (PageControl1->currentWidget() == TabSheet2) {
        const QStringList jobnos = operation_log::waybill_numbers(Memo->toPlainText());
        // Without a number there is nothing to ask for: the grid and count keep the last result
        // and the focus goes to the memo.
        if (jobnos.isEmpty()) {
            focus_field(Memo);
            return;
        }
        // The login's own station and user hold on this page as well: a
        // waybill number is no way round them.
        std::optional<QString> fixed_station;
        std::optional<QString> fixed_user;
        // An unset value means no restriction. isEnabled is also false while a parent widget is
        // disabled, so disabling the page or the window during a search would make free fields
        // count as fixed.
        if (!Edit_stano->isEnabled())
            fixed_station = stano;
        if (!Edit_userid->isEnabled())
            fixed_user = userid;
        statement = operation_log::by_waybills(jobnos, fixed_station, fixed_user);
    } else {
        operation_log::ByTime c;
        c.from = statform::period_value(DateTime1, Time1);
        c.to = statform::period_value(DateTime2, Time2);
        // A fixed field restricts by its code even when it shows no name
        // (a user without a name still sees only his own entries).
        if (!Edit_stano->isEnabled() || !Edit_stano->text().trimmed().isEmpty())
            c.station = stano;
        if (!Edit_userid->isEnabled() || !Edit_userid->text().trimmed().isEmpty())
            c.userid = userid;
        c.kind = ComboBox_type->currentText();
        statement = operation_log::by_time(c);
    }

    DbError error;
    bool ok = false;
    // Both failures, no link and a failed open, end in the same branch below, with the reason in
    // error.
    if (ADOQuery_link) {
        const QSqlDatabase db = ADOQuery_link->database(&error);
        ok = operation_log::open(ADOQuery, db, statement, &error);
    } else {
        error = DbError::other(QStringLiteral("沒有服務器連接"));
    }
    if (!ok) {
        // The grid and the count agree: nothing found.
        ADOQuery->close();
        show_count(0);
        // The general message appears only when handle_db_error returns true.
        if (handle_db_error(this, error.text))
            seam::error(this, QStringLiteral("無法獲取數據！！！"));
        return;
    }
    show_count(ADOQuery->record_count());
}

bool Tbsystem_manageform::memo_enter()
{
    // The filter runs before the memo handles the key, so this is the line being ended. After
    // "123" the memo breaks the line; a second Enter, on the blank line, moves to the button, and
    // returning true keeps another blank line out.
    const QTextBlock line = Memo->textCursor().block();
    if (!line.text().trimmed().isEmpty())
        return false;  // the memo starts the next line itself
    focus_field(BitBtn1);
    return true;
}

// Returning true swallows the key, returning false lets the control handle it. The fields served
// here do not pass their key presses to the list window's filter; other objects and other events
// do.
bool Tbsystem_manageform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TtabletoolForm::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (watched == Edit_stano || watched == Edit_userid) {
        const bool station_field = watched == Edit_stano;
        if (is_f4(key)) {
            open_lookup_for(station_field);
            return true;
        }
        if (is_enter(key)) {
            // Moving on takes the focus out of the edit, so its text is checked on the way.
            focusNextChild();
            return true;
        }
        return false;
    }
    // An editable combo box has a line edit inside it, so Enter is caught at whichever of the two
    // receives it.
    if (watched == ComboBox_type || (ComboBox_type->lineEdit() && watched == ComboBox_type->lineEdit())) {
        if (!is_enter(key))
            return false;
        focus_field(BitBtn1);
        return true;
    }
    if (watched == Memo) {
        if (!is_enter(key))
            return false;
        return memo_enter();
    }
    return TtabletoolForm::eventFilter(watched, event);
}
