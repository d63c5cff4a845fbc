#pragma once

// The POD query "POD查詢": the scan records of one operation over a period,
// from the server ("服務器查詢", online only) or from this workstation's scan
// buffer ("本地查詢"), through the shared query by time; the caption counts
// what was found, and "導出" writes the list to a workbook.
//
// Controls beyond the base's (objectNames):
//   ComboBox_code    收件, 出貨, 到件, 派件, 裝袋, 簽收
//   BitBtn1 "服務器查詢", BitBtn_search "本地查詢", BitBtn3 "導出",
//   BitBtn4 "關閉"; 打印 (BitBtn2) and the status bar are hidden
//   Timer_excel (500 ms, once): the export after the file was chosen
//
// The workbook: the caption in row 1, column 5; "序號" and the visible
// columns' titles in row 2; from row 3 each record's serial number and its
// visible columns as the grid shows them.

#include "podquery.h"
#include "s_podprintfrm.h"

class QTimer;

class Ts_podsearchForm : public Ts_podprintForm {
    Q_OBJECT
public:
    explicit Ts_podsearchForm(QWidget* parent = nullptr);
    ~Ts_podsearchForm() override;

    static inline const QString form_name = QStringLiteral("s_podsearchForm");
    static inline const QString caption = QStringLiteral("POD查詢");

    void BitBtn1Click();
    void BitBtn_searchClick();
    void BitBtn3Click();

    // The criteria as the window holds them.
    podquery::ByTime criteria() const;

    // The caption of a query's count: "POD查詢----服務器共查到" or
    // "POD查詢----本地共查到", the count and "條記錄".
    static QString count_caption(bool server, int count);

protected:
    QTimer* Timer_excel = nullptr;

    void FormShow() override;

private:
    // Checks the period, then runs the query on the server or the local
    // buffer; the caption says how many records came.
    void run_query(bool server);
    void Timer_excelTimer();
    // Writes the workbook; false on any failure.
    bool write_workbook(const QString& file) const;

    class WeightModel;
    WeightModel* model_ = nullptr;
    QString excel_file_;
};
