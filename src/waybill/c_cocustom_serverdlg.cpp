/*
 * Edits the connection settings kept in one ini file. The constructor fixes the path and builds
 * four rows of label and edit, FormShow fills them from the file, and BitBtn_okClick checks and
 * writes them back. The mask text ties the last two together: FormShow puts it into the password
 * field, and finding it unchanged on confirmation means the stored password stays.
 */
#include "c_cocustom_serverdlg.h"

#include "customs_push.h"
#include "focuscolour.h"
#include "namedcontrol.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Tc_cocustom_serverdialog::Tc_cocustom_serverdialog(QWidget* parent, const QString& ini_path)
    : TdialogForm(parent), ini_path_(ini_path.isEmpty() ? customs_push::ini_path() : ini_path)
{
    setObjectName(QStringLiteral("c_cocustom_serverdialog"));
    setWindowTitle(QStringLiteral("報關服務器設置"));

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(12, 10, 12, 6);
    // The order counts: Edit_servername to Edit_passwd are taken from the built edits by position,
    // 0 to 3.
    const QList<QPair<const char*, QString>> fields{{"Edit_servername", QStringLiteral("服務器IP：")},
                                                    {"Edit_database", QStringLiteral("數 據 庫：")},
                                                    {"Edit_userid", QStringLiteral("用 戶 名：")},
                                                    {"Edit_passwd", QStringLiteral("密    碼：")}};
    QList<QLineEdit*> edits;
    for (int r = 0; r < fields.size(); ++r) {
        static const char* const label_names[] = {"Label1", "Label2", "Label3", "Label4"};
        auto* label = make_control<QLabel>(Panel1, label_names[r], fields.at(r).second);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = make_control<QLineEdit>(Panel1, fields.at(r).first);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        edits << edit;
    }
    grid->setColumnMinimumWidth(1, 200);
    Edit_servername = edits.at(0);
    Edit_database = edits.at(1);
    Edit_userid = edits.at(2);
    Edit_passwd = edits.at(3);
    Edit_passwd->setEchoMode(QLineEdit::Password);

    BitBtn_ok = make_button(this, "BitBtn_ok", QStringLiteral("確定"));
    BitBtn_cancel = make_button(this, "BitBtn_cancel", QStringLiteral("取消"));
    add_button_row({BitBtn_ok, BitBtn_cancel}, true);
    connect(BitBtn_ok, &QPushButton::clicked, this, &Tc_cocustom_serverdialog::BitBtn_okClick);
    connect(BitBtn_cancel, &QPushButton::clicked, this, &Tc_cocustom_serverdialog::BitBtn1Click);
}

Tc_cocustom_serverdialog::~Tc_cocustom_serverdialog() = default;

void Tc_cocustom_serverdialog::FormShow()
{
    TdialogForm::FormShow();
    // Without a readable file the fields keep their contents and no mask is set. On a first setup
    // the password field is therefore empty, and confirming passes that empty text on as a new
    // password.
    if (!QFileInfo::exists(ini_path_))
        return;
    customs_push::Settings s;
    if (!customs_push::read_settings(ini_path_, &s))
        return;
    Edit_servername->setText(s.servername);
    Edit_database->setText(s.database);
    Edit_userid->setText(s.userid);
    // The stored password is never shown, only that there is one.
    Edit_passwd->setText(password_mask);
}

void Tc_cocustom_serverdialog::BitBtn_okClick()
{
    // Blanks alone count as empty, and the loop stops at the first such field. The password is not
    // checked.
    for (QLineEdit* edit : {Edit_servername, Edit_database, Edit_userid}) {
        if (edit->text().trimmed().isEmpty()) {
            focus_field(edit);
            return;
        }
    }
    // Left unset, it tells write_server_settings that no password was typed.
    std::optional<QString> password;
    if (Edit_passwd->text() != password_mask)
        password = Edit_passwd->text();
    // As the settings always were: a failed write closes the dialog too.
    customs_push::write_server_settings(ini_path_, Edit_servername->text(), Edit_database->text(),
                                        Edit_userid->text(), password);
    accept();
}
