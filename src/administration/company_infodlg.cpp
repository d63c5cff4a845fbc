/*
 * Edits the company's basic data, one bound edit for each line, on top of CompanyRowDialog. The
 * constructor passes the message texts to the base, binds the edits to the base's ADOQuery and
 * hands them over with set_fields. What is left to this class are two rules given as overrides:
 * the company name must not be blank, and Enter in the last field leads to the OK button.
 */
#include "company_infodlg.h"

#include "dbcontrols.h"
#include "focuscolour.h"
#include "namedcontrol.h"
#include "seam.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Filled by position, so the order matters: loading failed, no company row, the question before
// saving, and the notice that a restart is needed.
const CompanyRowDialog::Texts texts{
    QStringLiteral("無法獲取公司基本資料！！！"),
    QStringLiteral("沒有相關公司資料！！！"),
    QStringLiteral("是否保存公司設置?"),
    QStringLiteral("請退出本軟件，公司基本資料方可生效！！！"),
};

}  // namespace

Tcompany_infodialog::Tcompany_infodialog(QWidget* parent) : CompanyRowDialog(parent, texts)
{
    setObjectName(QStringLiteral("company_infodialog"));
    setWindowTitle(QStringLiteral("公司基本資料修改"));

    GroupBox1 = make_control<QGroupBox>(Panel1, "GroupBox1", QStringLiteral("公司基本資料"));
    auto* grid = new QGridLayout(GroupBox1);
    int row = 0;
    // Makes one line of the form and binds its edit to a column. row is captured by reference and
    // grows with each call, so the order of the calls below is the order on screen.
    const auto add = [&](const char* edit_name, const char* label_name, const QString& label, const char* column) {
        auto* caption = make_control<QLabel>(GroupBox1, label_name, label);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = make_control<DbEdit>(GroupBox1, edit_name);
        edit->setMinimumWidth(320);
        edit->bind(ADOQuery, QString::fromLatin1(column));
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
        return edit;
    };
    DBEdit_cname = add("DBEdit_cname", "Label_cname", QStringLiteral("公司名稱："), "cname");
    DBEdit_ename = add("DBEdit_ename", "Label_ename", QStringLiteral("英文名稱："), "ename");
    DBEdit_caddr = add("DBEdit_caddr", "Label_caddr", QStringLiteral("中文地址："), "caddr");
    DBEdit_eaddr = add("DBEdit_eaddr", "Label_eaddr", QStringLiteral("英文地址："), "eaddr");
    DBEdit_tel = add("DBEdit_tel", "Label_tel", QStringLiteral("電話："), "tel");
    DBEdit_fax = add("DBEdit_fax", "Label_fax", QStringLiteral("傳真："), "fax");
    DBEdit_network = add("DBEdit_network", "Label_network", QStringLiteral("網絡代號："), "network");
    // The network code is shown but cannot be typed over here.
    DBEdit_network->set_read_only(true);
    DBEdit_guina = add("DBEdit_guina", "Label_guina", QStringLiteral("發票抬頭："), "guina");
    DBEdit_guiaddr = add("DBEdit_guiaddr", "Label_guiaddr", QStringLiteral("發票地址："), "guiaddr");
    DBEdit_guino = add("DBEdit_guino", "Label_guino", QStringLiteral("統一編號："), "guino");
    DBEdit_url = add("DBEdit_url", "Label_url", QStringLiteral(" 稅籍編號："), "url");
    DBEdit_email = add("DBEdit_email", "Label_email", QStringLiteral("Email："), "email");
    DBEdit_web = add("DBEdit_web", "Label_web", QStringLiteral("網址："), "ip");
    DBEdit_ip = add("DBEdit_ip", "Label_ip", QStringLiteral("通訊IP："), "ip");
    DBEdit_ipbak = add("DBEdit_ipbak", "Label_ipbak", QStringLiteral("通訊備份IP:"), "ipbak");

    Label_note = make_control<QLabel>(Panel1, "Label_note", QStringLiteral("以上為公司基本資料，請仔細填寫。"));
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(10, 8, 10, 4);
    layout->addWidget(GroupBox1);
    layout->addWidget(Label_note);

    // An edit made above must also be listed here for the base to know it. The list follows the
    // order on screen and ends with DBEdit_ipbak, the field enter_pressed treats as the last.
    set_fields({DBEdit_cname, DBEdit_ename, DBEdit_caddr, DBEdit_eaddr, DBEdit_tel, DBEdit_fax, DBEdit_network,
                DBEdit_guina, DBEdit_guiaddr, DBEdit_guino, DBEdit_url, DBEdit_email, DBEdit_web, DBEdit_ip,
                DBEdit_ipbak});
}

Tcompany_infodialog::~Tcompany_infodialog() = default;

bool Tcompany_infodialog::check_before_save()
{
    // A name of spaces only counts as empty. False refuses the save, with the focus already moved
    // to the name when the warning appears.
    if (!DBEdit_cname->text().trimmed().isEmpty())
        return true;
    focus_field(DBEdit_cname);
    seam::warning(this, QStringLiteral("公司名稱不能為空！！！"));
    return false;
}

bool Tcompany_infodialog::enter_pressed(QWidget* field)
{
    // True reports the key as dealt with. Nothing else happens here, so Enter does not lead out of
    // a blank company name.
    if (field == DBEdit_cname && DBEdit_cname->text().trimmed().isEmpty())
        return true;
    // The button comes after the last field; a field added below this one would have to take over
    // the test. For the other fields false leaves Enter to the base.
    if (field == DBEdit_ipbak) {
        BitBtn_ok->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}
