/*
 * Loads the connection settings of kestrova.ini into a form and, on BitBtn_ok, checks them, writes
 * them back and registers them for other programs. FormShow refills the fields at each show, so
 * text typed and then cancelled does not come back. chain() is the one list behind the tab order,
 * the event filters and the walk by Enter. The password field starts with a mask, and its modified
 * flag decides whether a password is written. Saving goes field check, ini file, entries, accept.
 */
#include "u_serverdlg.h"

#include "apppath.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "inifile.h"
#include "listonly.h"
#include "namedcontrol.h"
#include "seam.h"
#include "serversettings.h"
#include "serversetup.h"
#include "tlinkserver_status.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// FormShow reads and BitBtn_okClick writes through this one path, so both work on the same file.
QString ini_path()
{
    return app_path(QStringLiteral("\\kestrova.ini"));
}

}  // namespace

Tu_serverdialog::Tu_serverdialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("u_serverdialog"));
    setWindowTitle(QStringLiteral("設置服務器屬性"));

    CheckBox1 = make_control<QCheckBox>(Panel1, "CheckBox1", QStringLiteral("允許域名連接："));
    Edit_www = make_control<TEdit_new>(Panel1, "Edit_www");
    Label_servername = make_control<QLabel>(Panel1, "Label_servername", QStringLiteral("服務器IP："));
    Edit_servername = make_control<TEdit_new>(Panel1, "Edit_servername");
    Label_database = make_control<QLabel>(Panel1, "Label_database", QStringLiteral("數據庫："));
    Edit_database = make_control<TEdit_new>(Panel1, "Edit_database");
    Label_userid = make_control<QLabel>(Panel1, "Label_userid", QStringLiteral("用戶名："));
    Edit_userid = make_control<TEdit_new>(Panel1, "Edit_userid");
    Label_passwd = make_control<QLabel>(Panel1, "Label_passwd", QStringLiteral("密碼："));
    Edit_passwd = make_control<TEdit_new>(Panel1, "Edit_passwd");
    Edit_passwd->setEchoMode(QLineEdit::Password);
    Label_timeout = make_control<QLabel>(Panel1, "Label_timeout", QStringLiteral("連接延時："));
    Edit_timeout = make_control<TEdit_new>(Panel1, "Edit_timeout");
    Label_seconds = make_control<QLabel>(Panel1, "Label_seconds", QStringLiteral("S"));
    BitBtn_ok = make_button(this, "BitBtn_ok", QStringLiteral("確定"));
    BitBtn_cancel = make_button(this, "BitBtn_cancel", QStringLiteral("取消"));
    Edit_www->setEnabled(false);

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(12, 10, 12, 6);
    grid->addWidget(CheckBox1, 0, 0);
    grid->addWidget(Edit_www, 0, 1, 1, 2);
    const QList<QPair<QLabel*, TEdit_new*>> rows{{Label_servername, Edit_servername},
                                                 {Label_database, Edit_database},
                                                 {Label_userid, Edit_userid},
                                                 {Label_passwd, Edit_passwd},
                                                 {Label_timeout, Edit_timeout}};
    for (int r = 0; r < rows.size(); ++r) {
        rows.at(r).first->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(rows.at(r).first, r + 1, 0);
        // The last row spans one column instead of two, leaving column 2 free for the "S": with
        // five rows that is r = 4, grid row 5, where Label_seconds goes through rows.size().
        grid->addWidget(rows.at(r).second, r + 1, 1, 1, r + 1 == rows.size() ? 1 : 2);
    }
    grid->addWidget(Label_seconds, rows.size(), 2);
    grid->setColumnMinimumWidth(1, 220);
    add_button_row({BitBtn_ok, BitBtn_cancel}, true);

    const QList<QWidget*> order = chain();
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
    // eventFilter sees the keys of the widgets it is installed on, so a control added to the form
    // must be in chain() to take part in the walk by Enter.
    for (QWidget* w : order)
        w->installEventFilter(this);

    connect(CheckBox1, &QCheckBox::toggled, Edit_www, &QWidget::setEnabled);
    connect(Edit_timeout, &TEdit_new::exited, this, &Tu_serverdialog::timeout_left);
    connect(BitBtn_ok, &QPushButton::clicked, this, &Tu_serverdialog::BitBtn_okClick);
    connect(BitBtn_cancel, &QPushButton::clicked, this, &Tu_serverdialog::BitBtn1Click);
}

Tu_serverdialog::~Tu_serverdialog() = default;

QList<QWidget*> Tu_serverdialog::chain() const
{
    return {CheckBox1,   Edit_www,     Edit_servername, Edit_database, Edit_userid,
            Edit_passwd, Edit_timeout, BitBtn_ok,       BitBtn_cancel};
}

void Tu_serverdialog::FormShow()
{
    TdialogForm::FormShow();
    // A file that cannot be read leaves the fields empty.
    const ServerSetup setup = read_server_setup(ini_path());
    CheckBox1->setChecked(setup.iswww);
    // Set here as well, because toggled is emitted only when the checked state really changes.
    Edit_www->setEnabled(setup.iswww);
    Edit_www->setText(setup.server_www);
    Edit_servername->setText(setup.servername);
    Edit_database->setText(setup.database);
    Edit_userid->setText(setup.userid);
    // Not modified until the user types: only then is a password written.
    Edit_passwd->setText(password_mask);
    Edit_timeout->setText(setup.timeout);
}

void Tu_serverdialog::move_to_next(QWidget* from)
{
    const QList<QWidget*> order = chain();
    // indexOf gives -1 for a widget outside the chain; i then starts at 0 and the i > 0 test ends
    // the loop at once. From CheckBox1 (index 0) the search starts at 1, and with Edit_www
    // disabled it goes on to Edit_servername at 2. There is no wrap past BitBtn_cancel.
    for (qsizetype i = order.indexOf(from) + 1; i > 0 && i < order.size(); ++i) {
        QWidget* next = order.at(i);
        if (next->isEnabled() && next->isVisible()) {
            focus_field(next);
            return;
        }
    }
}

bool Tu_serverdialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter on a button presses it instead of moving on; returning true keeps the key from
            // going further to the button or the dialog.
            if (auto* button = qobject_cast<QPushButton*>(watched)) {
                button->click();
                return true;
            }
            move_to_next(static_cast<QWidget*>(watched));
            return true;
        }
    }
    // A click into the untouched password places no caret inside the mask:
    // what is typed replaces it whole.
    if (watched == Edit_passwd && event->type() == QEvent::MouseButtonRelease && !Edit_passwd->isModified())
        QTimer::singleShot(0, Edit_passwd, [edit = Edit_passwd] {
            // The zero timer lets the line edit finish with the mouse release before the text is
            // selected. The flag is tested again because a key may have arrived in between, and
            // its text must not be selected for overwriting.
            if (!edit->isModified())
                edit->selectAll();
        });
    return TdialogForm::eventFilter(watched, event);
}

void Tu_serverdialog::timeout_left()
{
    const QString trimmed = Edit_timeout->text().trimmed();
    if (trimmed != Edit_timeout->text())
        Edit_timeout->setText(trimmed);
    // Leaving for the buttons (or another window): 確定 checks the time-out
    // itself, 取消 saves nothing.
    QWidget* now = QApplication::focusWidget();
    if (!now || now->window() != this || now == BitBtn_ok || now == BitBtn_cancel)
        return;
    // Only OutOfRange shows the message here; NotDigits just takes the focus back. An empty text
    // may be left for now, since fields_complete refuses it on saving.
    switch (classify_timeout(trimmed)) {
    case TimeoutText::OutOfRange:
        seam::warning(this, timeout_range_text);
        take_focus_back(Edit_timeout);
        break;
    case TimeoutText::NotDigits:
        take_focus_back(Edit_timeout);
        break;
    case TimeoutText::Empty:
    case TimeoutText::InRange:
        break;
    }
}

bool Tu_serverdialog::fields_complete()
{
    // A field holding only spaces counts as missing. Missing text is refused without a message, by
    // putting the focus on the field.
    for (TEdit_new* edit : {Edit_servername, Edit_database, Edit_userid}) {
        if (edit->text().trimmed().isEmpty()) {
            focus_field(edit);
            return false;
        }
    }
    // The untouched mask counts as filled, so keeping the stored password passes; only a field the
    // user emptied is refused.
    if (Edit_passwd->text().isEmpty()) {
        focus_field(Edit_passwd);
        return false;
    }
    const TimeoutText timeout = classify_timeout(Edit_timeout->text());
    if (timeout == TimeoutText::Empty) {
        focus_field(Edit_timeout);
        return false;
    }
    if (timeout != TimeoutText::InRange) {
        seam::warning(this, timeout_range_text);
        focus_field(Edit_timeout);
        return false;
    }
    // Connecting by a host name that is not there could never work.
    if (CheckBox1->isChecked() && Edit_www->text().trimmed().isEmpty()) {
        focus_field(Edit_www);
        return false;
    }
    return true;
}

void Tu_serverdialog::BitBtn_okClick()
{
    if (!fields_complete())
        return;
    ServerSetup setup;
    setup.servername = Edit_servername->text();
    setup.database = Edit_database->text();
    setup.server_www = Edit_www->text();
    setup.userid = Edit_userid->text();
    setup.iswww = CheckBox1->isChecked();
    setup.timeout = Edit_timeout->text();
    // Stays without a value while the mask is untouched, so the asterisks are not handed on as a
    // password.
    std::optional<QString> password;
    if (Edit_passwd->isModified())
        password = Edit_passwd->text();
    const QString path = ini_path();
    QString error;
    if (!write_server_setup(path, setup, password, &error)) {
        // Nothing of the new settings is in the file: saying nothing would
        // leave the user thinking the next connection uses them.
        seam::error(this, QStringLiteral("保存服務器設置失敗！！！(%1)").arg(error));
        return;
    }
    // The settings are read again from the file just written, so the entries follow what was
    // saved, not the fields. When this step fails the ini file already holds the new settings,
    // although the dialog stays open.
    if (!register_server_entries(app_dir(), ServerSettings::read(IniFile(path)), &error)) {
        warn_registry_open_failed(this);
        return;
    }
    accept();
}
