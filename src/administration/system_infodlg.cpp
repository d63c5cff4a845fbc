/*
 * Builds the parameter dialog on top of CompanyRowDialog, which supplies the panel and the record
 * set. The constructor ties the editing controls to columns of ADOQuery, so their values travel
 * through the binding without code here. The exception is CheckBox_n2: row_read fills it from the
 * row and before_post writes it back. A new column therefore needs a bound control listed in
 * set_fields, or a matching pair of steps in those two methods.
 */
#include "system_infodlg.h"

#include "dbcontrols.h"
#include "decimal.h"
#include "namedcontrol.h"
#include "recordset.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The texts are taken by position, so their order must stay that of CompanyRowDialog::Texts.
const CompanyRowDialog::Texts texts{
    QStringLiteral("無法獲取繫統資料！！！"),
    QStringLiteral("沒有相關繫統資料！！！"),
    QStringLiteral("是否保存繫統設置?"),
    QStringLiteral("請退出本軟件，公司基本資料方可生效！！！"),
};

}  // namespace

Tsystem_infodialog::Tsystem_infodialog(QWidget* parent) : CompanyRowDialog(parent, texts)
{
    setObjectName(QStringLiteral("system_infodialog"));
    setWindowTitle(QStringLiteral("系統參數設置"));

    // Creates a check box and binds it at once, so the box and its column are named together in
    // one call. The object name and the column name are both Latin-1 literals.
    const auto check = [this](QWidget* box, const char* name, const QString& caption, const char* column) {
        auto* c = make_control<DbCheckBox>(box, name, caption);
        c->bind(ADOQuery, QString::fromLatin1(column));
        return c;
    };
    const auto caption = [](QWidget* box, const char* name, const QString& text) {
        return make_control<QLabel>(box, name, text);
    };

    GroupBox1 = make_control<QGroupBox>(Panel1, "GroupBox1", QStringLiteral("明細驗證設置"));
    DBCheckBox_ismanisql = check(GroupBox1, "DBCheckBox_ismanisql", QStringLiteral("出貨是否檢驗明細"), "ismanisql");
    DBCheckBox_ismaniarrive =
        check(GroupBox1, "DBCheckBox_ismaniarrive", QStringLiteral("到件是否檢驗出貨"), "ismaniarrive");
    DBCheckBox_ismanisend = check(GroupBox1, "DBCheckBox_ismanisend", QStringLiteral("派件是否檢驗明細"), "ismanisend");
    auto* grid1 = new QGridLayout(GroupBox1);
    grid1->addWidget(DBCheckBox_ismanisql, 0, 0);
    grid1->addWidget(DBCheckBox_ismaniarrive, 1, 0);
    grid1->addWidget(DBCheckBox_ismanisend, 2, 0);

    GroupBox2 = make_control<QGroupBox>(Panel1, "GroupBox2", QStringLiteral("網絡中心設置"));
    DBCheckBox_iscenter = check(GroupBox2, "DBCheckBox_iscenter", QStringLiteral("是否為網絡中心"), "iscenter");
    Label_c3 = caption(GroupBox2, "Label_c3", QStringLiteral("網絡中心站點代號"));
    DBEdit_c3 = make_control<DbEdit>(GroupBox2, "DBEdit_c3");
    DBEdit_c3->bind(ADOQuery, QStringLiteral("c3"));
    Label_n1 = caption(GroupBox2, "Label_n1", QStringLiteral("網絡中心代收款限額"));
    DBEdit_n1 = make_control<DbNumberEdit>(GroupBox2, "DBEdit_n1");
    DBEdit_n1->bind(ADOQuery, QStringLiteral("n1"));
    auto* grid2 = new QGridLayout(GroupBox2);
    grid2->addWidget(DBCheckBox_iscenter, 0, 0, 1, 2);
    grid2->addWidget(Label_c3, 1, 0);
    grid2->addWidget(DBEdit_c3, 1, 1);
    grid2->addWidget(Label_n1, 2, 0);
    grid2->addWidget(DBEdit_n1, 2, 1);

    GroupBox3 = make_control<QGroupBox>(Panel1, "GroupBox3", QStringLiteral("其他設置"));
    CheckBox_n2 = make_control<QCheckBox>(GroupBox3, "CheckBox_n2", QStringLiteral("是否啟用最新留言"));
    Label_n3 = caption(GroupBox3, "Label_n3", QStringLiteral("最新留言天數"));
    DBEdit_n3 = make_control<DbNumberEdit>(GroupBox3, "DBEdit_n3");
    DBEdit_n3->bind(ADOQuery, QStringLiteral("n3"));
    // Days: the login reads them as a whole number.
    DBEdit_n3->set_decimals(0);
    DBCheckBox_isweigproduct =
        check(GroupBox3, "DBCheckBox_isweigproduct", QStringLiteral("是否啟用重量來控制類型"), "isweigproduct");
    Label_doxweig = caption(GroupBox3, "Label_doxweig", QStringLiteral("文件重量上限"));
    DBEdit_doxweig = make_control<DbNumberEdit>(GroupBox3, "DBEdit_doxweig");
    DBEdit_doxweig->bind(ADOQuery, QStringLiteral("doxweig"));
    Label_c2 = caption(GroupBox3, "Label_c2", QStringLiteral("網上追蹤網址"));
    DBEdit_c2 = make_control<DbEdit>(GroupBox3, "DBEdit_c2");
    DBEdit_c2->bind(ADOQuery, QStringLiteral("c2"));
    DBEdit_c2->setMinimumWidth(300);
    auto* grid3 = new QGridLayout(GroupBox3);
    grid3->addWidget(CheckBox_n2, 0, 0, 1, 2);
    grid3->addWidget(Label_n3, 1, 0);
    grid3->addWidget(DBEdit_n3, 1, 1);
    grid3->addWidget(DBCheckBox_isweigproduct, 2, 0, 1, 2);
    grid3->addWidget(Label_doxweig, 3, 0);
    grid3->addWidget(DBEdit_doxweig, 3, 1);
    grid3->addWidget(Label_c2, 4, 0);
    grid3->addWidget(DBEdit_c2, 4, 1);

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(10, 8, 10, 4);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addWidget(GroupBox3);

    // Hands the base class every control the user can edit, the unbound CheckBox_n2 included, in
    // the order they stand in the window. The labels are left out.
    set_fields({DBCheckBox_ismanisql, DBCheckBox_ismaniarrive, DBCheckBox_ismanisend, DBCheckBox_iscenter, DBEdit_c3,
                DBEdit_n1, CheckBox_n2, DBEdit_n3, DBCheckBox_isweigproduct, DBEdit_doxweig, DBEdit_c2});
    // CheckBox_n2 has no binding to follow the record set, so it starts disabled and stays so
    // until row_read reports a row.
    CheckBox_n2->setEnabled(false);
}

Tsystem_infodialog::~Tsystem_infodialog() = default;

// Brings the unbound check box in line with the row. Without a row the field is not read at all,
// and the box ends unticked and disabled, so a tick from an earlier row cannot linger.
void Tsystem_infodialog::row_read(bool has_row)
{
    const std::optional<Decimal> n2 =
        has_row ? Decimal::from_variant(ADOQuery->field(QStringLiteral("n2"))) : std::nullopt;
    // Only the value 1 ticks the box; a null n2 gives no Decimal and leaves it unticked. An n2 of
    // 2 also shows unticked, and before_post would then store 0 in its place.
    CheckBox_n2->setChecked(n2 && *n2 == Decimal::from_int(1));
    CheckBox_n2->setEnabled(has_row);
}

// Puts the tick into the row's n2 field, the counterpart of row_read. It has to happen before the
// row is posted, or a change to this box alone would not be stored.
void Tsystem_infodialog::before_post()
{
    ADOQuery->set_field(QStringLiteral("n2"), CheckBox_n2->isChecked() ? 1 : 0);
}
