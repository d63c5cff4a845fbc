/*
 * Defines the grid columns, search choices and totals panels used by two check lists. The column
 * functions return fixed lists whose order is the order given to the grid. The search fields and
 * the radio captions are two parallel lists, matched only by position. The status bar needs its
 * panels added first, because later updates look each label up by index and change its text in
 * place.
 */
#include "checklist_columns.h"

#include "statformparts.h"

#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>

namespace checklist {

namespace {

// The field name is ASCII and read as Latin-1, while titles hold Chinese text and must go through
// UTF-8, or they would show as garbage. The width is 80 unless a column gives its own.
GridColumn shown(const char* field, const char* title, int width = 80)
{
    return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title), true, width};
}

// A hidden column has an empty title and keeps the default width of GridColumn. Its field stays in
// the list, so it is still known by name though not displayed.
GridColumn hidden(const char* field)
{
    return GridColumn{QString::fromLatin1(field), QString(), false};
}

}  // namespace

QList<GridColumn> submit_columns()
{
    return {hidden("mani_id"),
            shown("jobno", "運單號碼", 100),
            shown("datem", "運單時間", 130),
            hidden("bagno"),
            hidden("loc_code"),
            hidden("operator"),
            hidden("date"),
            shown("clno", "客戶代號"),
            shown("shipp", "客戶名稱", 140),
            shown("dest", "目的代號"),
            shown("enaddr2", "目的地"),
            shown("product", "類型", 50),
            shown("pcs", "件數", 50),
            shown("weig", "重量", 70),
            shown("actual", "實重", 70),
            shown("cc", "付款", 50),
            shown("charge", "運費", 70),
            shown("cur", "到付幣別", 70),
            shown("cc_charge", "到付款", 70),
            shown("cod_charge", "代收款", 70),
            shown("insurance", "保險費", 70),
            shown("otherfee", "其它費用", 70),
            hidden("iskm"),
            shown("deli_code", "派件站", 70),
            shown("deli_name", "派件站點", 100),
            shown("ctrno", "收件員", 70),
            shown("checkdate", "檢核時間", 130),
            shown("recountry", "檢核人", 70)};
}

// Differs from the submit list in what is visible: iskm and loc_code are shown here but hidden
// there, while deli_code is the reverse.
QList<GridColumn> unchecked_columns()
{
    return {hidden("mani_id"),
            hidden("remark"),
            shown("jobno", "運單號碼", 100),
            shown("datem", "運單時間", 130),
            shown("iskm", "檢核", 50),
            shown("recountry", "檢核人", 70),
            shown("custno", "寄件站", 70),
            shown("shipp1", "寄件站點", 100),
            shown("loc_code", "入庫站點", 70),
            shown("clno", "客戶代號"),
            shown("shipp", "客戶名稱", 140),
            shown("dest", "目的代號"),
            shown("enaddr2", "目的地"),
            shown("product", "類型", 50),
            shown("pcs", "件數", 50),
            shown("weig", "重量", 70),
            shown("actual", "實重", 70),
            shown("cc", "付款", 50),
            shown("charge", "運費", 70),
            shown("cur", "到付幣別", 70),
            hidden("bagno"),
            hidden("operator"),
            hidden("date"),
            shown("cc_charge", "到付款", 70),
            shown("cod_charge", "代收款", 70),
            shown("insurance", "保險費", 70),
            shown("otherfee", "其它費用", 70),
            shown("ctrno", "收件員", 70),
            // Ours, hidden: what the search 派件站 looks in.
            hidden("deli_code")};
}

// The position is the link to the captions in set_search_radios: index 4 is deli_code here and 派件站
// there. Reordering one list without the other makes a radio search the wrong field.
QStringList search_fields()
{
    return {QStringLiteral("jobno"), QStringLiteral("clno"), QStringLiteral("shipp"),
            QStringLiteral("dest"), QStringLiteral("deli_code"), QStringLiteral("ctrno")};
}

void set_search_radios(const QList<QRadioButton*>& radios)
{
    const QStringList captions{QStringLiteral("運單號碼"), QStringLiteral("客戶代號"), QStringLiteral("客戶名稱"),
                               QStringLiteral("目的代號"), QStringLiteral("派件站"), QStringLiteral("收件員")};
    // With eight radios the first six get captions and the last two are hidden; with fewer than
    // six the remaining captions go unused.
    for (int i = 0; i < radios.size(); ++i) {
        if (i < captions.size())
            radios.at(i)->setText(captions.at(i));
        else
            radios.at(i)->hide();
    }
}

void add_status_panels(QStatusBar* bar)
{
    bar->setSizeGripEnabled(false);
    // Default totals supply the starting texts, so the number of panels comes from the same
    // function that show_totals uses later.
    const QStringList texts = check_lists::totals_texts(check_lists::Totals{});
    for (int i = 0; i < texts.size(); ++i) {
        auto* label = new QLabel(texts.at(i), bar);
        // The name is built from the bar's own object name, so that must be set before this call.
        label->setObjectName(QStringLiteral("%1_panel%2").arg(bar->objectName()).arg(i));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Captions sit at even positions and values at odd ones; the values get the wider minimum.
        label->setMinimumWidth(i % 2 ? 70 : 50);
        bar->addWidget(label);
    }
}

void show_totals(QStatusBar* bar, const check_lists::Totals& totals)
{
    const QStringList texts = check_lists::totals_texts(totals);
    for (int i = 0; i < texts.size(); ++i) {
        // An index without a panel is skipped, so a bar that has no panels yet is left unchanged.
        if (QLabel* label = statform::panel(bar, i))
            label->setText(texts.at(i));
    }
}

}  // namespace checklist
