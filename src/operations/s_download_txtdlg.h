#pragma once

// 生成盤點機下載資料: the station and courier codes with their names as
// fixed-width Big5 text files in the application folder, for the handheld
// terminals: "sector.txt" (DT900), "ry.txt" and "zd.txt" (PT850).

#include "dialogfrm.h"

#include <QByteArray>
#include <QString>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class RecordSet;

class Ts_download_txtdialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Ts_download_txtdialog(QWidget* parent = nullptr);

    QGroupBox* GroupBox_type = nullptr;
    QRadioButton* RadioButton_dt900 = nullptr;
    QRadioButton* RadioButton_pt850 = nullptr;
    QGroupBox* GroupBox_data = nullptr;
    QCheckBox* CheckBox_sector = nullptr;  // 外務員資料
    QCheckBox* CheckBox_stat = nullptr;    // 站點資料
    QPushButton* BitBtn_ok = nullptr;      // 生成
    QPushButton* BitBtn_close = nullptr;   // 關閉

    // One line without its CR LF: the code in w1 bytes, the separator, the
    // name in w2 bytes, each trimmed, encoded and blank-padded. A cut that
    // would fall inside a double-byte character stops before it, and the
    // blank padding keeps the width. A line break or other control
    // character inside a code or a name is a blank.
    static QByteArray code_line(const QString& code, const QString& name, int w1, int w2,
                                const QString& separator = QStringLiteral(","));

    // Writes `file_name` in `folder` from the rows of `list` (stano,
    // station), replacing the file, then "共導出" + title + count + "條!!!".
    // A file that cannot be written is reported and left as it was; false.
    bool write_code_file(RecordSet* list, int w1, int w2, const QString& separator, const QString& file_name,
                         const QString& folder, const QString& title_part);

    void BitBtn_okClick();

private:
    RecordSet* stations_ = nullptr;
    RecordSet* couriers_ = nullptr;
};
