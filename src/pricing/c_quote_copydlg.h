#pragma once

// "批價檔复制": copies a whole quote file on the server under a new number,
// every price multiplied by the factor 倍率 (d_copyquoteno.h). Opened by 复制
// of the quote window's file page with the current file's number. The file
// list is not reloaded; 刷新 shows the copy.
//
// Controls (objectNames): MaskEdit_source 源批價檔, MaskEdit_target 目標批價檔
// (numbers right-aligned in 15 places), MaskEdit_per 倍率 (two decimals;
// empty is 1), BitBtn_copy "复制", BitBtn_cancel "取消". Enter moves on to
// the next field and from 倍率 to 复制.

#include "dialogfrm.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class Tcopyquoteno;
class tmaskEdit_new;

class Tc_quote_copydialog : public TdialogForm {
    Q_OBJECT
public:
    static constexpr int mask_width = 15;
    static inline const QString caption = QStringLiteral("批價檔复制");
    static inline const QString text_no_source = QStringLiteral("源批價檔不能為空！！！");
    static inline const QString text_no_target = QStringLiteral("目標批價檔不能為空！！！");
    static inline const QString text_bad_per = QStringLiteral("倍率必須大於0，最多兩位小數，不能有逗號或空格！！！");
    static inline const QString text_failed_call = QStringLiteral("復制出錯，請重新復制！！！");
    static inline const QString text_source_missing = QStringLiteral("源報價檔不存在！！！");
    static inline const QString text_target_exists = QStringLiteral("目標報價檔已存在！！！");
    static inline const QString text_source_empty = QStringLiteral("源批價檔沒有批價資料！！！");
    static inline const QString text_copy_failed = QStringLiteral("沒能成功復制，請重新復制！！！");
    static inline const QString text_copied = QStringLiteral("復制批價檔成功！！！");

    explicit Tc_quote_copydialog(qint32 source, QWidget* parent = nullptr);
    ~Tc_quote_copydialog() override;

    void BitBtn_copyClick();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    tmaskEdit_new* MaskEdit_source = nullptr;
    tmaskEdit_new* MaskEdit_target = nullptr;
    tmaskEdit_new* MaskEdit_per = nullptr;
    QPushButton* BitBtn_copy = nullptr;
    QPushButton* BitBtn_cancel = nullptr;

    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refuse(QWidget* field, const QString& text);
    void leave(tmaskEdit_new* edit);

    std::unique_ptr<Tcopyquoteno> copy_;
};
