/*
 * Exports locally cached code lists as text files for handheld terminals. The chosen terminal type
 * decides the file names and field widths, and the tick boxes which lists are wanted. For each
 * file BitBtn_okClick opens a list from the local cache and passes it to write_code_file, which
 * builds the lines through code_line and replaces the file in one step. Everything works on local
 * data, with no query to the server.
 */
#include "s_download_txtdlg.h"

#include "apppath.h"
#include "big5.h"
#include "localcache.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

// One line per record: a line break (or any other control character) inside
// a code or a name would start a new line in the terminal's file, so each
// run of them becomes one blank.
QString one_line(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool in_run = false;
    for (QChar c : text) {
        const bool breaks = c.category() == QChar::Other_Control || c == QChar::LineSeparator
                            || c == QChar::ParagraphSeparator;
        // Only the first character of a run adds a blank: in "A\r\nB" the CR adds it and the LF
        // finds in_run set, giving "A B". Ordinary blanks do not count as part of a run and are
        // kept.
        if (breaks) {
            if (!in_run)
                out += QLatin1Char(' ');
        } else {
            out += c;
        }
        in_run = breaks;
    }
    return out;
}

// Returns exactly width bytes of Big5, counted in bytes and not in characters. Breaks are turned
// into blanks before the trim, so those at either end vanish. The cut has to follow the encoding,
// since only then is the byte length known.
QByteArray fixed_field(const QString& text, int width)
{
    QByteArray raw = big5_left_bytes(to_big5(one_line(text).trimmed()), width);
    // Covers short text as well as a cut that stopped before a double-byte character: two such
    // characters in a width of 3 leave 2 bytes and get one blank.
    if (raw.size() < width)
        raw.append(QByteArray(width - raw.size(), ' '));
    return raw;
}

}  // namespace

Ts_download_txtdialog::Ts_download_txtdialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("s_download_txtdialog"));
    setWindowTitle(QStringLiteral("生成盤點機下載資料"));

    auto* column = new QVBoxLayout(Panel1);
    GroupBox_type = make_control<QGroupBox>(Panel1, "GroupBox_type", QStringLiteral("盤點機類型"));
    auto* types = new QHBoxLayout(GroupBox_type);
    RadioButton_dt900 = make_control<QRadioButton>(GroupBox_type, "RadioButton_dt900", QStringLiteral("DT900"));
    RadioButton_pt850 = make_control<QRadioButton>(GroupBox_type, "RadioButton_pt850", QStringLiteral("PT850"));
    types->addWidget(RadioButton_dt900);
    types->addWidget(RadioButton_pt850);
    column->addWidget(GroupBox_type);
    GroupBox_data = make_control<QGroupBox>(Panel1, "GroupBox_data", QStringLiteral("可生成資料"));
    auto* data = new QHBoxLayout(GroupBox_data);
    CheckBox_sector = make_control<QCheckBox>(GroupBox_data, "CheckBox_sector", QStringLiteral("外務員資料"));
    CheckBox_stat = make_control<QCheckBox>(GroupBox_data, "CheckBox_stat", QStringLiteral("站點資料"));
    data->addWidget(CheckBox_sector);
    data->addWidget(CheckBox_stat);
    column->addWidget(GroupBox_data);

    BitBtn_ok = make_button(this, "BitBtn_ok", QStringLiteral("生成"));
    BitBtn_close = make_button(this, "BitBtn_close", QStringLiteral("關閉"));
    add_button_row({BitBtn_ok, BitBtn_close}, true);
    connect(BitBtn_ok, &QPushButton::clicked, this, [this] { BitBtn_okClick(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    RadioButton_dt900->setChecked(true);
    CheckBox_sector->setChecked(true);
    CheckBox_stat->setChecked(true);

    stations_ = make_control<RecordSet>(this, "ADOQuery_stat");
    couriers_ = make_control<RecordSet>(this, "ADOQuery_sector");
}

// The line length is constant for given widths and separator: widths of 8 and 8 with a comma give
// 17 bytes, to which write_code_file adds CR LF.
QByteArray Ts_download_txtdialog::code_line(const QString& code, const QString& name, int w1, int w2,
                                            const QString& separator)
{
    return fixed_field(code, w1) + to_big5(separator) + fixed_field(name, w2);
}

bool Ts_download_txtdialog::write_code_file(RecordSet* list, int w1, int w2, const QString& separator,
                                            const QString& file_name, const QString& folder,
                                            const QString& title_part)
{
    // The whole content is built in memory first, so its size can be compared with what was
    // written. A list without rows gives an empty file and a reported count of 0.
    QByteArray content;
    const int rows = list->record_count();
    for (int r = 0; r < rows; ++r) {
        content += code_line(list->value(r, QStringLiteral("stano")).toString(),
                             list->value(r, QStringLiteral("station")).toString(), w1, w2, separator);
        content += "\r\n";
    }
    // Reuses the spelling already on disk; written whole or not at all, so
    // a failure leaves the terminals' previous file as it was.
    QString path = resolve_path_nocase(folder, file_name);
    if (path.isEmpty())
        path = QDir(folder).filePath(file_name);
    QSaveFile file(path);
    // Each step runs only if the one before succeeded, and a short write counts as a failure. Only
    // commit puts the new content in place of the old file; without it QSaveFile drops its
    // temporary file.
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
    if (!ok) {
        seam::error(this, QStringLiteral("無法寫入文件") + QDir::toNativeSeparators(path) + QStringLiteral("，請檢查程序目錄是否可寫！！！\n")
                              + file.errorString());
        return false;
    }
    seam::information(this, QStringLiteral("共導出") + title_part + QString::number(rows) + QStringLiteral("條!!!"));
    return true;
}

// Writes the chosen files into the application folder. A list that cannot be opened from the cache
// is skipped and its file is not touched.
void Ts_download_txtdialog::BitBtn_okClick()
{
    const QString folder = app_dir();
    // The DT900 gets a single file with both fields 8 bytes wide, and the return keeps the PT850
    // files from being written as well.
    if (RadioButton_dt900->isChecked()) {
        if ((CheckBox_sector->isChecked() || CheckBox_stat->isChecked())
            && open_local_cache(stations_, QStringLiteral("stat")))
            write_code_file(stations_, 8, 8, QStringLiteral(","), QStringLiteral("sector.txt"), folder,
                            QStringLiteral("站點資料"));
        return;
    }
    if (CheckBox_sector->isChecked() && open_local_cache(couriers_, QStringLiteral("sector")))
        write_code_file(couriers_, 14, 10, QStringLiteral(","), QStringLiteral("ry.txt"), folder,
                        QStringLiteral("外務員資料"));
    if (CheckBox_stat->isChecked() && open_local_cache(stations_, QStringLiteral("stat")))
        write_code_file(stations_, 14, 20, QStringLiteral(","), QStringLiteral("zd.txt"), folder,
                        QStringLiteral("站點資料"));
}
