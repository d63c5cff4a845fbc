/*
 * Builds a dialog with two groups of upgrade settings, whose fields are bound to columns of the
 * one record set, ADOQuery, that comes from CompanyRowDialog. The constructor creates the
 * controls, binds them, lays them out in Panel1 and finally hands the bound ones to the base
 * class. No loading or saving is done here; this class supplies the texts, the controls and the
 * column names.
 */
#include "upgrape_infodlg.h"

#include "dbcontrols.h"
#include "namedcontrol.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Filled by position, so the order matters: the failure text, the text for no data, the question
// about saving, and the notice that the program must be restarted for the settings to take effect.
const CompanyRowDialog::Texts texts{
    QStringLiteral("無法升級資料！！！"),
    QStringLiteral("沒有相關升級資料！！！"),
    QStringLiteral("是否保存升級設置?"),
    QStringLiteral("請退出本軟件，升級參數方可生效！！！"),
};

}  // namespace

Tupgrape_infodialog::Tupgrape_infodialog(QWidget* parent) : CompanyRowDialog(parent, texts)
{
    setObjectName(QStringLiteral("upgrape_infodialog"));
    setWindowTitle(QStringLiteral("升級參數設置"));

    // Creates an edit and binds it in one step, so an edit made here cannot be left without a
    // column. The names passed in must be Latin-1.
    const auto edit = [this](QWidget* box, const char* name, const char* column) {
        auto* e = make_control<DbEdit>(box, name);
        e->bind(ADOQuery, QString::fromLatin1(column));
        e->setMinimumWidth(300);
        return e;
    };

    GroupBox1 = make_control<QGroupBox>(Panel1, "GroupBox1", QStringLiteral("Kestrova升級設置"));
    DBCheckBox_isupgrape = make_control<DbCheckBox>(GroupBox1, "DBCheckBox_isupgrape", QStringLiteral("是否支持自動升級"));
    DBCheckBox_isupgrape->bind(ADOQuery, QStringLiteral("isupgrape"));
    Label_currversion = make_control<QLabel>(GroupBox1, "Label_currversion", QStringLiteral("最新版本"));
    DBEdit_currversion = edit(GroupBox1, "DBEdit_currversion", "currversion");
    Label_c1 = make_control<QLabel>(GroupBox1, "Label_c1", QStringLiteral("升級EXE"));
    DBEdit_c1 = edit(GroupBox1, "DBEdit_c1", "c1");
    auto* grid1 = new QGridLayout(GroupBox1);
    // The check box carries its own caption and therefore spans both the label and the edit
    // column.
    grid1->addWidget(DBCheckBox_isupgrape, 0, 0, 1, 2);
    grid1->addWidget(Label_currversion, 1, 0);
    grid1->addWidget(DBEdit_currversion, 1, 1);
    grid1->addWidget(Label_c1, 2, 0);
    grid1->addWidget(DBEdit_c1, 2, 1);

    GroupBox2 = make_control<QGroupBox>(Panel1, "GroupBox2", QStringLiteral("Ormx升級設置"));
    Label_c5 = make_control<QLabel>(GroupBox2, "Label_c5", QStringLiteral("最新版本"));
    DBEdit_c5 = edit(GroupBox2, "DBEdit_c5", "c5");
    Label_c6 = make_control<QLabel>(GroupBox2, "Label_c6", QStringLiteral("升級EXE"));
    DBEdit_c6 = edit(GroupBox2, "DBEdit_c6", "c6");
    auto* grid2 = new QGridLayout(GroupBox2);
    grid2->addWidget(Label_c5, 0, 0);
    grid2->addWidget(DBEdit_c5, 0, 1);
    grid2->addWidget(Label_c6, 1, 0);
    grid2->addWidget(DBEdit_c6, 1, 1);

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(10, 8, 10, 4);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);

    // Has to come after the controls are created, since the pointers are null until then. A new
    // bound control belongs in this list too; labels and group boxes do not.
    set_fields({DBCheckBox_isupgrape, DBEdit_currversion, DBEdit_c1, DBEdit_c5, DBEdit_c6});
}

Tupgrape_infodialog::~Tupgrape_infodialog() = default;
