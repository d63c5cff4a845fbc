#pragma once

// The list printing of scan records "清單打印": the server's scan records of
// one kind over a period, each with its waybill, printed as a hand-over list
// of one counterpart on the template of the scan kind and the network, or
// exported to Excel.
//
// Controls beyond the base's (objectNames):
//   ComboBox_code    kinds 收件, 出貨, 到件, 派件, 到件預報
//   Label_hub "路        線：" ComboBox_hub (routes of the cache hub; any text)
//   Label_Descr "品        名：" Edit_Descr BitBtn_Descr "..." (a product)
//   BitBtn_paper "紙張設置", BitBtn1 "服務器查詢", BitBtn2 "打印" (for 出貨 its
//   context menu holds N_address "有收件地址" and N_noaddress "無收件地址"),
//   BitBtn3 "導出", BitBtn4 "關閉"; the base's BitBtn_search is hidden
//   StatusBar1: panels (StatusBar1_panel0..13) "票數", value, "件數", value,
//   "材積重", value (both hidden), "實重", value, "到付款", value, "代收款",
//   value, "回單", value
//   Timer_excel (500 ms): the export after the file was chosen
//
// Lookups write into it through the caller codes 31 (交貨方) to 36 (操作員)
// and 37 (品名), registered by the operations module.

#include "podlist.h"
#include "s_podprintfrm.h"

#include <QPointer>

#include <optional>

class QAction;
class QTimer;

class Ts_podlistform : public Ts_podprintForm {
    Q_OBJECT
public:
    explicit Ts_podlistform(QWidget* parent = nullptr);
    ~Ts_podlistform() override;

    // The lookups' caller codes: 31 交貨方, 32 下一站, 33 上一站, 34 派件員,
    // 35 操作站點, 36 操作員; 37 品名.
    static int caller_code(Field field);
    static constexpr int product_caller_code = 37;
    static inline const QString report_key = QStringLiteral("清單打印");

    // The product chosen through the lookup (code 37): its name is what the
    // query compares with the waybill's goods.
    QString product_name;
    QString product_code;
    void choose_product(const QString& code, const QString& name);

    // The kind the rows were queried as; none before the first query.
    std::optional<podlist::Kind> queried_kind() const { return queried_kind_; }

    // 服務器查詢, 打印, 導出, 紙張設置.
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn_paperClick();
    // The shipping list of the context menu: the template given, on the list
    // paper values.
    void print_shipment_list(const QString& template_file);

    void BitBtn_DescrClick();

protected:
    QLabel* Label_hub = nullptr;
    TComboBox_text* ComboBox_hub = nullptr;
    QLabel* Label_Descr = nullptr;
    TEdit_new* Edit_Descr = nullptr;
    TBitBtn* BitBtn_Descr = nullptr;
    TBitBtn* BitBtn_paper = nullptr;
    QAction* N_address = nullptr;
    QAction* N_noaddress = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QTimer* Timer_excel = nullptr;

    void FormShow() override;
    int lookup_caller_code(Field field) override;
    void ComboBox_codeChange() override;
    bool ComboBox_codeExit() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The column titles of the kind left in the box.
    void set_column_titles(const QString& kind);
    // The print button's context menu: for 出貨 only.
    void set_print_menu(const QString& kind);
    void show_totals();
    void Timer_excelTimer();
    void Edit_DescrExit();

    std::optional<podlist::Kind> queried_kind_;
    QString excel_file_;
};

// The list-printing window now open (the lookup routes write into it).
extern QPointer<Ts_podlistform> s_podlistform;
