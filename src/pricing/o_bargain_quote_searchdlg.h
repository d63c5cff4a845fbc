#pragma once

// "合同批價查詢": what one shipment would cost under the contract in force for
// a customer. A non-modal MDI child (menu N55) on the add/edit dialog base;
// the server prices (Tbargain_quote), the window gathers and checks the
// inputs and shows the answer.
//
// Controls (objectNames) in tab order:
//   Edit_clno      客戶代號 ("..." BitBtn_clno or F4: customer list; the name
//                  in red in Edit_chname)
//   ComboBox_hub   路    線 (the routes of the local hub cache; free text)
//   Edit_custno    起 始 地 ("..." BitBtn_custno or F4: destination list;
//                  name in Edit_shipp1)
//   Edit_dest      目 的 地 ("..." BitBtn_dest or F4; name in Edit_enaddr2)
//   ComboBox_product 類    型 (pick-only: "DOX", "SPX")
//   ComboBox_cc    付 款 方 (pick-only: "", "寄付", "到付"; sent as shown)
//   edit_weig      重    量 (two decimals)
//   BitBtn_save "查詢" (F2 too), BitBtn_close "關閉" (Esc too)
// Results, hidden until the first answer: Label_bargain_no "合同號：…" and
// Label_charge "金  額：" + charge + currency. A query that does not price
// leaves them as they were.
//
// Leaving a code looks it up in its local cache: found, the stored spelling
// and the name; not found, both emptied (so a typed quote, "%" or name
// never reaches the server as a code).

#include "addbasic_newdlg.h"
#include "decimal.h"

#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class RecordSet;
class TComboBox_new;
class TEdit_new;
class Tbargain_quote;
class tnumberEdit;

namespace bargain_enquiry {

enum class WeightCheck { ok, not_a_number, too_large, not_above_zero };

// A typed weight: blanks at the ends dropped, an empty text is 0; digits with
// at most one point and two decimals, an optional "-" in front (told as a
// weight not above 0); commas, inner blanks, "+", exponents: not a number.
// The server keeps weights as numeric(9,2): at most 9999999.99.
WeightCheck read_weight(const QString& text, Decimal* weight);

}  // namespace bargain_enquiry

class To_bargain_quote_searchdialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString form_name = QStringLiteral("o_bargain_quote_searchdialog");
    static inline const QString caption = QStringLiteral("合同批價查詢");

    static inline const QString text_no_dest = QStringLiteral("目的地不能為空！！！");
    static inline const QString text_no_product = QStringLiteral("類型不能為空！！！");
    static inline const QString text_weight_not_positive = QStringLiteral("重量不能小於0！！！");
    static inline const QString text_weight_not_a_number =
        QStringLiteral("重量必須是不小於0的數字，最多兩位小數，不能有逗號或空格！！！");
    static inline const QString text_weight_too_large = QStringLiteral("重量不能大於9999999.99！！！");
    static inline const QString text_no_contract = QStringLiteral("此客戶沒有生效的合同號！！！");
    static inline const QString text_no_area = QStringLiteral("此路線沒有設置區域！！！");
    static inline const QString text_dest_not_in_area = QStringLiteral("此批價區域中沒有設置此目的地！！！");
    static inline const QString text_failed = QStringLiteral("無法查詢到報價，請重新查詢！！！");
    static inline const QString bargain_prefix = QStringLiteral("合同號：");
    static inline const QString charge_prefix = QStringLiteral("金  額：");

    // The lookup lists of the codes.
    static constexpr int customer_list = 10;
    static constexpr int destination_list = 5;

    To_bargain_quote_searchdialog();
    ~To_bargain_quote_searchdialog() override;

    // 查詢: the checks, then the server's price.
    void BitBtn_saveClick();
    void BitBtn_clnoClick();
    void BitBtn_custnoClick();
    void BitBtn_destClick();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    TEdit_new* Edit_clno = nullptr;
    QPushButton* BitBtn_clno = nullptr;
    QLineEdit* Edit_chname = nullptr;
    QComboBox* ComboBox_hub = nullptr;
    TEdit_new* Edit_custno = nullptr;
    QPushButton* BitBtn_custno = nullptr;
    QLineEdit* Edit_shipp1 = nullptr;
    TEdit_new* Edit_dest = nullptr;
    QPushButton* BitBtn_dest = nullptr;
    QLineEdit* Edit_enaddr2 = nullptr;
    TComboBox_new* ComboBox_product = nullptr;
    TComboBox_new* ComboBox_cc = nullptr;
    tnumberEdit* edit_weig = nullptr;
    QLabel* Label_bargain_no = nullptr;
    QLabel* Label_charge = nullptr;

    // The caches the codes are looked up in, loaded on first use.
    RecordSet* ADOQuery_hub = nullptr;
    RecordSet* ADOQuery_cust = nullptr;
    RecordSet* ADOQuery_dest = nullptr;

    void FormShow() override;
    bool FormShortCut(const QKeyEvent* key) override;
    bool FormKeyDown(QKeyEvent* key) override;

private:
    void reset_inputs();
    void refuse(QWidget* field, const QString& text);
    // The lookup list of `kind` into a code and its name; the focus back in
    // the code.
    void pick(QLineEdit* code, QLineEdit* name, int kind);
    void code_left(QLineEdit* code, QLineEdit* name, const QString& cache, RecordSet* source);

    // Made and prepared on the first query, kept while the window lives.
    std::unique_ptr<Tbargain_quote> quote_;
};
