// The table of the main window's menus.

#include "mainmenu.h"

namespace {

using I = MenuItemDef::Initial;
using R = MenuItemDef::Right;
using S = MenuItemDef::Special;

// Starts every row of both tables: it fills in the five fields all rows have and leaves the rest
// to the builders chained after it. A row without a builder keeps Way::NoCommand, for which
// is_available() is false, so it stays disabled whatever its rights say; N2021 and N2022 are such
// rows. The name is the key of MainMenu's action and state tables and must not occur twice across
// both menus.
MenuItemDef row(const QString& name, const QString& parent, const QString& caption, I initial, R right)
{
    MenuItemDef def;
    def.name = name;
    def.parent = parent;
    // Captions and names mostly reach this function from plain literals, which QString decodes as
    // UTF-8, so this source file has to stay in that encoding for the Chinese text to show.
    def.caption = caption;
    def.initial = initial;
    // When a group's rights are applied, the number in the name decides between hiding and
    // greying, through right_of_number(). The value here has to agree with that: N31 is Enabled in
    // both, N43 is Visible in both.
    def.right = right;
    return def;
}

// A menu on the bar itself. The empty parent makes build() create the QMenu under the bar and
// append it to a list of top menus, so the order of the top rows is their order on the bar,
// whatever numbers they carry: N6 comes first, and N1 after N7. submenu() is required, as an item
// of another way would need a parent menu to be added to.
MenuItemDef top(const QString& name, const QString& caption, I initial, R right)
{
    return row(name, QString(), caption, initial, right).submenu();
}

// Produces the full menu as one flat list in which the parent names form the tree. A submenu row
// has to stand before its items, because build() finds parents only among menus already made, and
// the items of one menu appear in list order. A group's rights reach only names made of N and a
// number; t1 is not one, so rights leave its own state alone.
QList<MenuItemDef> build_items()
{
    // Usually paired with the Visible kind: N212 starts as {hidden, enabled}, and an allowing
    // rights row makes it {visible, enabled}, which is all it needs when its form is registered.
    constexpr I hidden = I::Hidden;
    // Paired with the Enabled kind: the item can be seen but not clicked until a rights row allows
    // it. N38 combines hidden with Enabled instead, so a right changes only its enabled flag and
    // it does not appear; N43 opens the same form under a right that shows it.
    constexpr I off = I::Off;
    // A shown row needs no right of its own, but it is greyed while its form is not in the
    // registry, and it is out of reach under a hidden menu: t1 can be used only once N21 and N2
    // are both visible.
    constexpr I shown = I::Shown;
    constexpr R shows = R::Visible;
    constexpr R enables = R::Enabled;
    // For rows that name no kind of right. This does not exempt them: a rights row with the number
    // of such an item, say 215, would still be applied, and would show or hide it.
    constexpr R none = R::None;

    // A chain builds up one row: N15 ends with Way::Modal, form currbasicdialog, mode 0, numbers
    // {1, 0} and the server flag set. Where one form serves several items, child_caption() tells
    // the windows apart: N121 and N122 both open o_custForm, in modes 1 and 2, and each looks for
    // its own caption. That text is the window's caption, not the item's: N712 reads 收入統計 in the
    // menu but checks for 收入查詢. Items that share form and caption, such as N815 and N882, count as
    // one window.
    return {
        top("N6", "調派系統", hidden, shows),
        row("N61", "N6", "客戶叫件", hidden, shows).child("dp_call_custcallform"),
        row("N62", "N6", "調派報表", hidden, shows).child("dp_call_reportform"),

        top("N2", "提單系統", hidden, shows),
        row("N28", "N2", "提單導入", hidden, shows).child("c_import_simpForm"),
        row("N21", "N2", "提單檢核", hidden, shows).submenu(),
        row("N211", "N21", "國內提單檢核", hidden, shows).child_caption("c_import_checkdialog", "國內提單檢核", 1),
        row("N214", "N21", "提單檢核", hidden, shows).child("c_import_inter_checkdialog", 1),
        row("t1", "N21", "提單檢核A", shown, none).child("c_import_inter_checkdialog1", 1),
        row("N212", "N21", "檢核提交", hidden, shows).child("c_checkForm"),
        row("N213", "N21", "未檢核提單", hidden, shows).child("c_notcheckForm"),
        row("N215", "N21", "提單檢核查詢", shown, none).child("c_check_okform"),
        row("N23", "N2", "收件統計", hidden, shows).submenu(),
        row("N231", "N23", "外務收件統計", hidden, shows).child("c_sector_staticForm"),
        row("N233", "N23", "站點收件統計", hidden, shows).child("c_stat_hubstaticForm"),
        row("N237", "N23", "業務業績統計", hidden, shows).child("yd_jobno_stat_yewuform"),
        row("N232", "N23", "站點業績分析", hidden, shows).child("c_stat_areaform").with(S::AreaRequired),
        row("N236", "N23", "大陸出口到付", hidden, shows).child("c_export_ccform"),
        row("N234", "N23", "站點業績(目的地)統計", hidden, shows).child("c_stat_deststaticForm"),
        row("N235", "N23", "倉單統計", hidden, shows).child("c_maninoform"),
        row("N238", "N23", "倉單資料查詢", shown, shows).child("c_manino_searchform"),
        row("N25", "N2", "派件統計", hidden, shows).submenu(),
        row("N251", "N25", "外務派件統計", hidden, shows).child("c_sector_sendForm"),
        row("N252", "N25", "站點派件統計", hidden, shows).child("c_stat_sendForm"),
        row("N24", "N2", "多功能統計", hidden, shows).child("c_mani_staticform"),
        row("N29", "N2", "提單修改", hidden, shows).child_caption("c_import_inter_checkdialog", "提單修改", 0),
        row("N201", "N2", "成本修改", hidden, shows).child("c_cost_checkdialog"),
        row("N58", "N2", "成本分析", shown, none).child("yd_jobno_cost_searchform"),
        row("N22", "N2", "提單管理", hidden, shows).child("c_jobno_manageform"),
        row("N26", "N2", "提單列印", hidden, shows).child("c_jobnoprintForm"),
        row("N59", "N2", "倉單列印", shown, none).child("yw_ManiNo_PrintForm"),
        row("N27", "N2", "Invoice", hidden, shows).child("c_loc_printinvForm"),
        row("N202", "N2", "客戶調派", hidden, shows).submenu(),
        row("N2021", "N202", "客戶叫件", hidden, shows),
        row("N2022", "N202", "調派報表", hidden, shows),
        row("N203", "N2", "海關報關", hidden, shows).submenu(),
        row("N2031", "N203", "報關品名", hidden, shows).child("c_import_descrdialog"),
        row("N2032", "N203", "報關明細", hidden, shows).child("c_cocustom_staticform"),
        row("N2033", "N203", "報關袋號", hidden, shows).child("c_cocustom_inoucodeform"),

        top("N3", "運務系統", hidden, shows),
        row("N31", "N3", "電子稱收件入庫", shown, enables).child("s_address_weigdialog"),
        row("N305", "N3", "收件入庫刪除", off, enables).child("s_address_deleteform"),
        row("N32", "N3", "掃描槍點貨", shown, enables).submenu(),
        row("N327", "N32", "分批收件入庫", off, enables).child("s_address_twodialog"),
        row("N321", "N32", "收件", off, enables).child("s_address1_dialog"),
        row("N322", "N32", "出貨", shown, enables).child("s_shipment_refdialog").with(S::ShipmentVariant),
        row("N323", "N32", "到件", shown, enables).child("s_arrive_validdialog"),
        row("N324", "N32", "派件", shown, enables).child("s_senddialog"),
        row("N320", "N32", "裝袋", off, enables).child("s_bagin_dialog"),
        row("N3201", "N32", "整袋出貨", off, enables).child("s_shipment_bagout_dialog"),
        row("N3202", "N32", "整袋到件", off, enables).child("s_arrive_bagin_dialog"),
        row("N325", "N32", "簽收", off, enables).child("s_okdialog").needs_server(),
        row("N326", "N32", "到件預報", off, enables).child("s_forecast_dialog").needs_server(),
        row("N328", "N32", "電子稱設置", shown, enables).window("s_mscomm_setdialog"),
        row("N329", "N32", "生成盤點機下載資料", shown, enables).modal("s_download_txtdialog"),
        row("N33", "N3", "掃描槍記錄修改", off, enables).child("s_podupdate_Form"),
        row("N34", "N3", "掃描槍記錄刪除", off, enables).child("s_poddeleteForm"),
        row("N35", "N3", "掃描槍記錄查詢", off, enables).child("s_podsearchForm"),
        row("N36", "N3", "掃描槍記錄上傳", shown, enables).child("s_podupload_form"),
        row("N37", "N3", "清單列印", off, enables).child("s_podlistform"),
        row("N308", "N3", "整袋掃描查詢", off, enables).child("s_pod_baglist_form"),
        row("N309", "N3", "裝袋查詢", off, enables).child("s_bagin_form"),
        row("N38", "N3", "問題件管理", hidden, enables).child("s_problem_manageForm", 0).needs_server(),
        row("N39", "N3", "出貨監控", off, enables).child("s_shipment_manageForm").needs_server(),
        row("N30", "N3", "進出監控", off, enables).child("s_inout_managefOrm").needs_server(),
        row("N301", "N3", "簽收監控", off, enables).child("s_ok_manageForm").needs_server(),
        row("N313", "N3", "整袋監控", off, enables).child("s_bag_manageForm").needs_server(),
        row("N307", "N3", "貨單監控", off, enables).child("s_maniout_manageForm"),
        row("N304", "N3", "回單監控", off, enables).child("s_return_manageForm"),
        row("N306", "N3", "掃描重量監控", off, enables).child("s_shipment_weigmanageForm"),
        row("N60", "N3", "子單監控", shown, none).child("yw_oper_onemani_manageform").args({1, 0, 0}),
        row("N302", "N3", "清除重复記錄", off, enables).child("s_delete_repeatForm").needs_server(),
        row("N303", "N3", "網絡流量表", off, enables).child("s_runoff_Form"),

        top("N4", "追蹤查詢", shown, enables),
        row("N41", "N4", "網上查詢", off, enables).command(S::TrackUrl),
        row("N42", "N4", "追蹤查詢", off, enables).child("s_tracksearchForm").needs_server(),
        row("N43", "N4", "問題件管理", hidden, shows).child("s_problem_manageForm", 0).needs_server(),
        row("N44", "N4", "裝袋問題管理", hidden, shows).child("s_problem_bagmanageform").needs_server(),
        row("N45", "N4", "追蹤通聯", hidden, shows).child("c_mark_searchform"),
        row("N46", "N4", "車輛管理", hidden, shows).child("c_vehiclemanageForm"),

        top("N5", "報價系統", hidden, shows),
        row("N51", "N5", "一般報價", hidden, shows).child("o_quote_tableForm").needs_server(),
        row("N52", "N5", "成本設置", hidden, shows).child("o_costForm").needs_server(),
        row("N53", "N5", "區域分區設定", hidden, shows).child("o_hub_areaform").needs_server(),
        row("N54", "N5", "報價合同制作", hidden, shows).child("o_bargainform"),
        row("N55", "N5", "報價查詢", hidden, shows).child("o_bargain_quote_searchdialog"),

        top("N8", "財務系統", hidden, shows),
        row("N81", "N8", "出口", hidden, shows).submenu(),
        row("N816", "N81", "出口轉帳單明細-代理", hidden, shows).child("c_manitoinvdet_dialog", 0),
        row("N815", "N81", "出口帳單明細-代理", hidden, shows)
            .child_caption("c_arrive1_Form", "入庫帳單明細", 0)
            .needs_server(),
        row("N817", "N81", "出口帳單管理-代理", hidden, shows).child("c_account_agentform"),
        row("N811", "N81", "出口轉帳單明細-直客", hidden, shows).child("c_manitoinvdet_dialog", 1),
        row("N812", "N81", "出口帳單明細-直客", hidden, shows)
            .child_caption("c_arrive1_Form", "出口帳單明細-直客", 1)
            .needs_server(),
        row("N813", "N81", "出口現收錄入", hidden, shows).child("c_pay_outdialog"),
        row("N818", "N81", "出口帳單制作", hidden, shows).child("c_account_opendialog"),
        row("N814", "N81", "出口帳單管理", hidden, shows).child("c_account_directform"),
        row("N82", "N8", "進口", hidden, shows).submenu(),
        row("N821", "N82", "進口轉帳單明細", hidden, shows).child("c_manitoinvdet1_dialog"),
        row("N822", "N82", "進口帳單明細", hidden, shows).child("c_shipment1_Form"),
        row("N823", "N82", "進口現收錄入", hidden, shows).child("c_pay_indialog"),
        row("N824", "N82", "進口帳單制作", hidden, shows).child("c_account_out_opendialog"),
        row("N825", "N82", "進口帳單管理", hidden, shows).child("c_account_outform"),
        row("N88", "N8", "代理帳單", hidden, shows).submenu(),
        row("N881", "N88", "入庫轉帳單明細", hidden, shows).child("c_manitoinvdet_dialog", 0),
        row("N882", "N88", "入庫帳單明細", hidden, shows)
            .child_caption("c_arrive1_Form", "入庫帳單明細", 0)
            .needs_server(),
        row("N883", "N88", "出庫轉帳單明細", hidden, shows).child("c_manitoinvdet11_dialog"),
        row("N884", "N88", "出庫帳單明細", hidden, shows).child("cw_fina_shimpentform"),
        row("N885", "N88", "代理帳單管理", hidden, shows).child("c_account_agentform"),
        row("N89", "N8", "帳單簽收", hidden, shows).child("cw_fina_account_signform"),
        row("N85", "N8", "應收款管理", hidden, shows).submenu(),
        row("N852", "N85", "月結款銷帳", hidden, shows).child("c_pp_insertdialog"),
        row("N853", "N85", "客戶借貸表", hidden, shows).child("c_cust_inoutform"),
        row("N851", "N85", "應收款查詢", hidden, shows).child("c_invoice_manageform"),
        row("N854", "N85", "折讓錄入", hidden, shows).child("c_cust_zherangform"),
        row("N855", "N85", "折讓管理", hidden, shows).child("c_cust_zrform"),
        row("N856", "N85", "應收款管理", hidden, shows).child("c_cust_invoiceform"),
        row("N84", "N8", "批量銷現收", hidden, shows).child("c_batch_writeoff_earningdialog"),
        row("N86", "N8", "站點財務查詢", hidden, shows).child("c_invdet_searchform"),
        row("N87", "N8", "站點帳單查詢", hidden, shows).child("c_account_searchform"),
        row("N80", "N8", "帳單抬頭設置", hidden, shows)
            .child("cw_fina_account_titleform")
            .with(S::UserStationArgs),
        row("N801", "N8", "帳齡分析報表", hidden, shows).child("cw_fina_invoice_ageForm").needs_server(),

        top("N7", "出納系統", hidden, shows),
        row("N71", "N7", "收入", hidden, shows).submenu(),
        row("N711", "N71", "收入錄入", hidden, shows).child_caption("c_earning_insertForm", "收入錄入", 1),
        row("N713", "N71", "收入查詢", hidden, shows).child_caption("cn_earn_manisearch_form", "收入查詢", 1),
        row("N712", "N71", "收入統計", hidden, shows).child_caption("c_earning_searchForm", "收入查詢", 1),
        row("N72", "N7", "支出", hidden, shows).submenu(),
        row("N721", "N72", "支出錄入", hidden, shows).child_caption("c_earning_insertForm", "支出錄入", 0),
        row("N723", "N72", "支出查詢", hidden, shows).child_caption("cn_earn_manisearch_form", "支出查詢", 0),
        row("N722", "N72", "支出統計", hidden, shows).child_caption("c_earning_searchForm", "支出查詢", 0),
        row("N75", "N7", "支票", hidden, shows).submenu(),
        row("N751", "N75", "支票轉檔", hidden, shows).modal("c_earning_seldatedialog", 1).title("支票轉檔"),
        row("N752", "N75", "支票管理", hidden, shows).child_caption("c_earning_chkoutdealfrm", "支票管理"),
        row("N73", "N7", "收據", hidden, shows).submenu(),
        row("N731", "N73", "收據制作", hidden, shows).child("c_receipt_insertform"),
        row("N732", "N73", "收據查詢", hidden, shows).child("c_receipt_searchform"),
        row("N76", "N7", "發票", hidden, shows).submenu(),
        row("N761", "N76", "發票管理", hidden, shows).child_caption("cn_earn_guiform", "發票管理"),
        row("N762", "N76", "發票打印", hidden, shows).child_caption("cn_earn_gui_accountform", "發票打印"),

        top("N1", "基本資料設定", hidden, shows),
        row("N103", "N1", "公司基本資料設置", hidden, shows).modal("company_infodialog"),
        row("N11", "N1", "外務員資料", hidden, shows).child("jb_base_sectorform"),
        row("N12", "N1", "客戶資料", hidden, shows).submenu(),
        row("N121", "N12", "客戶資料管理", shown, shows).child_caption("o_custForm", "客戶資料管理", 1).needs_server(),
        row("N122", "N12", "客戶資料查詢", shown, shows).child_caption("o_custForm", "客戶資料查詢", 2).needs_server(),
        row("N105", "N1", "收件人資料", hidden, shows).child("o_consinform"),
        row("N109", "N1", "區域資料", hidden, shows).child("jb_base_areaform"),
        row("N13", "N1", "站點資料", hidden, shows).child("station_newform").needs_server(),
        row("N14", "N1", "目的地資料", hidden, shows).child("dest_newform"),
        row("N15", "N1", "幣別資料", hidden, shows).modal("currbasicdialog").args({1, 0}).needs_server(),
        row("N117", "N1", "匯率資料", hidden, shows).window("jb_base_exchform").needs_server(),
        row("N16", "N1", "產品資料", hidden, shows).modal("productbasicdialog").args({1, 0}).needs_server(),
        row("N104", "N1", "路線資料", hidden, shows).modal("hubbasicdialog").args({1, 0}).needs_server(),
        row("N17", "N1", "狀態資料", hidden, shows).child("jb_base_ProbForm"),
        // The leading blank is the item's own caption.
        row("N125", "N1", " 調度區域資料", hidden, shows).child("jb_base_PickUpAreaForm"),
        row("N116", "N1", "銀行資料", hidden, shows).modal("c_banks_dialog"),
        row("N18", "N1", "付款方式", hidden, shows).modal("ccbasicdialog").args({1, 0}).needs_server(),
        row("N107", "N1", "費用列表", hidden, shows).modal("c_feelist_dialog"),
        row("N127", "N1", "會計科目", hidden, none).child("jb_base_ardedform"),
        row("N123", "N1", "燃油費設置", hidden, shows).modal("fuel_basicform"),
        row("N124", "N1", "應收應付科目", hidden, shows).child("jb_base_ardedform"),
        row("N19", "N1", "用戶管理", hidden, shows).child("u_userForm").needs_server().with(S::AdminUsers),
        row("N10", "N1", "用戶組管理", hidden, shows).modal("u_groupform").needs_server().with(S::AdminGroups),
        row("N101", "N1", "留言板", hidden, shows).child("leave_wordForm"),
        row("N102", "N1", "查看留言", hidden, shows).child("l_seeForm"),
        row("N108", "N1", "派件區域", hidden, shows).window("stat_browsedialog", 2),
        row("N106", "N1", "系統監控", hidden, shows).child("bsystem_manageform"),

        top("N8097777", "窗口", shown, none),
        row("N813434", "N8097777", "全部最小化", shown, none).command(S::MinimiseAll),

        top("N9", "關于系統", shown, none),
        row("N91", "N9", "注銷", shown, none).command(S::LogOff),
        row("N92", "N9", "退出", shown, none).command(S::Exit),
        row("N83", "N9", "連接服務器", shown, none).command(S::Reconnect),
        row("N98", "N9", "基本資料更新", shown, none).child("a_update_basedialog"),
        row("N94", "N9", "系統升級", shown, none).command(S::Upgrade),
        row("N95", "N9", "密碼修改", shown, none).modal("u_passworddialog"),
        row("N96", "N9", "操作事宜", hidden, none).child("about1Form"),
        row("N97", "N9", "關于系統", shown, none).modal("aboutdialog"),

        top("N990", "軟件設置", hidden, none),
        row("N997", "N990", "權限設置", hidden, none).child("user_manageForm"),
        row("N998", "N990", "系統參數設置", hidden, none).modal("system_infodialog"),
        row("N999", "N990", "升級設置", hidden, none).modal("upgrape_infodialog"),
    };
}

// Builds the short menu. Its names are constants of MainMenu, by which a caller can find the items
// through item(). None begins with N, so no rights row reaches them. They share the name-keyed
// tables with the full menu and must therefore differ from its names.
QList<MenuItemDef> build_logged_out_items()
{
    // The top row has to come first, as the three others name it as their parent. Exit and the
    // about dialog use the same command and form as N92 and N97 of the full menu. Login and exit
    // need no registered form and so stay available; the about item is greyed when the registry
    // has no aboutdialog.
    return {
        top(MainMenu::logged_out_menu_name, "關于系統", I::Shown, R::None),
        row(MainMenu::logged_out_login_name, MainMenu::logged_out_menu_name, "登陸", I::Shown, R::None)
            .command(S::LogIn),
        row(MainMenu::logged_out_about_name, MainMenu::logged_out_menu_name, "關于系統", I::Shown, R::None)
            .modal("aboutdialog"),
        row(MainMenu::logged_out_exit_name, MainMenu::logged_out_menu_name, "退出", I::Shown, R::None)
            .command(S::Exit),
    };
}

}  // namespace

// The constructor, find_item(), the reset and update_states() all walk this one list, so a row
// added in build_items() takes part everywhere. The one other place to extend is
// enabled_by_right(), when a right is to grey the new item instead of hiding it.
const QList<MenuItemDef>& MainMenu::menu_items()
{
    // Built on the first call and kept until the program ends. It has to stay static and const:
    // the click handlers made in build() and the results of find_item() hold addresses of its
    // rows, and a rebuilt or changed list would leave them dangling.
    static const QList<MenuItemDef> items = build_items();
    return items;
}

// Kept apart from the full list because the bar shows one set or the other: the constructor
// collects the top menus of each table separately, and show_full_menu() and show_logged_out_menu()
// swap them. States of both are reset and refreshed together.
const QList<MenuItemDef>& MainMenu::logged_out_items()
{
    // Building on the first call also matters for the names: they are static QString members of
    // MainMenu, and a list built during static initialisation could read them before they are
    // constructed. Click handlers keep addresses of these rows too, so this list must live as long
    // as the other.
    static const QList<MenuItemDef> items = build_logged_out_items();
    return items;
}
