#pragma once

// The price row dialog of the quote window (o_quote_tablefrm.h): "新增報價明細"
// adds rows (it stays open for the next one), "修改報價明細" changes the
// current row, "復制報價明細" adds a new row filled from the current one. It
// saves through the window's save_quote_row().
//
// A file priced by weight ("A") shows the band and its prices and hides the
// unit price; a file per waybill or per piece shows only type, area and the
// unit price, in a dialog 180 pixels high.
//
// Controls (objectNames) in tab order:
//   Edit_quoteno      報價檔號 (disabled)
//   ComboBox_type     類型 ("", "ALL", "DOX", "SPX")
//   ComboBox_dest     批價區域 (the cache hub_area)
//   Edit_class        貨品類型
//   Edit_price        單價
//   ComboBox_hub      路線 (the cache hub)
//   Edit_wt_break1 起始重量, Edit_wt_break2 終止重量, Edit_igram 起重,
//   Edit_ngram 續重, Edit_iunit 起價, Edit_nunit 續價,
//   CheckBox_isseal 封頂價格 and Edit_sealquote
//   BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)"
// Amounts have two decimals; an empty amount is 0. An amount that is no
// plain number (commas, blanks inside, more decimals) is refused with its
// label and quotefile::text_bad_amount_suffix.

#include "addbasic_newdlg.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class TComboBox_new;
class TEdit_new;
class To_quote_tableForm;
class tnumberEdit;

class Tbj_quote_addquote_dialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString caption_suffix = QStringLiteral("報價明細");
    static inline const QString text_no_type = QStringLiteral("類型不能為空！");
    static inline const QString text_no_dest = QStringLiteral("批價區域不能為空！");
    static inline const QString text_price_negative = QStringLiteral("續價不能小於0！");
    static inline const QString text_end_zero = QStringLiteral("終止重量不能小於0！");
    static inline const QString text_igram_zero = QStringLiteral("起重不能小於0！");
    static inline const QString text_ngram_zero = QStringLiteral("續重不能小於0！");
    static inline const QString text_iunit_zero = QStringLiteral("起價不能小於0！");
    static inline const QString text_nunit_zero = QStringLiteral("續價不能小於0！");
    static inline const QString text_start_negative = QStringLiteral("起始重量不能小於0！");
    static inline const QString text_seal_negative = QStringLiteral("封頂價格不能小於0！");
    static constexpr int short_height = 180;

    // `method` the file's pricing method; `quoteno` the file number shown.
    Tbj_quote_addquote_dialog(int mode, To_quote_tableForm* window, qint32 quoteno, const QString& method);
    ~Tbj_quote_addquote_dialog() override;

    void BitBtn_saveClick();

protected:
    QLabel* Label_quoteno = nullptr;
    QLabel* Label_type = nullptr;
    QLabel* Label_dest = nullptr;
    QLabel* Label_class = nullptr;
    QLabel* Label_price = nullptr;
    QLabel* Label_hub = nullptr;
    QLabel* Label_wt_break1 = nullptr;
    QLabel* Label_wt_break2 = nullptr;
    QLabel* Label_igram = nullptr;
    QLabel* Label_ngram = nullptr;
    QLabel* Label_iunit = nullptr;
    QLabel* Label_nunit = nullptr;
    TEdit_new* Edit_quoteno = nullptr;
    TComboBox_new* ComboBox_type = nullptr;
    TComboBox_new* ComboBox_dest = nullptr;
    TEdit_new* Edit_class = nullptr;
    tnumberEdit* Edit_price = nullptr;
    TComboBox_new* ComboBox_hub = nullptr;
    tnumberEdit* Edit_wt_break1 = nullptr;
    tnumberEdit* Edit_wt_break2 = nullptr;
    tnumberEdit* Edit_igram = nullptr;
    tnumberEdit* Edit_ngram = nullptr;
    tnumberEdit* Edit_iunit = nullptr;
    tnumberEdit* Edit_nunit = nullptr;
    QCheckBox* CheckBox_isseal = nullptr;
    tnumberEdit* Edit_sealquote = nullptr;

    void FormShow() override;

private:
    void clear_fields();
    void fill_from_row();
    void refuse(QWidget* field, const QString& text);
    QList<tnumberEdit*> amounts() const;

    QPointer<To_quote_tableForm> window_;
    const qint32 quoteno_;
    const bool by_weight_;
};
