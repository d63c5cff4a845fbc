#pragma once

// The base-data update "基本資料更新": the user ticks master tables and the
// worker (a_update_basethread.h) downloads them into their cache files, one
// kind after the other, while the window shows the step, a progress bar per
// table and one result line per kind. The download can be paused between
// tables; the window cannot be closed while it runs.
//
// Controls (objectNames):
//   GroupBox2            the boxes: CheckBox1 .. CheckBox15, one per kind of
//                        base_update::kinds() (CheckBox3, the consignees,
//                        hidden)
//   GroupBox1            caption "下載進度" or the current step; holds
//                        ProgressBar1 and the result lines Label1 .. Label15
//   BitBtn_start "開始下載", BitBtn_pause "暫停下載" / "繼續下載",
//   BitBtn_close "關閉"

#include "a_update_basethread.h"
#include "dialogfrm.h"

#include <QList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;

class Ta_update_basedialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Ta_update_basedialog(QWidget* parent = nullptr);
    ~Ta_update_basedialog() override;

    static inline const QString caption = QStringLiteral("基本資料更新");
    static inline const QString idle_caption = QStringLiteral("下載進度");

    // 開始下載, 暫停下載 / 繼續下載.
    void BitBtn_startClick();
    void BitBtn_pauseClick();

    // True while a download runs (paused or not).
    bool downloading() const { return worker_ != nullptr; }

protected:
    QGroupBox* GroupBox2 = nullptr;
    QList<QCheckBox*> CheckBox;  // [0] is CheckBox1
    QGroupBox* GroupBox1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QList<QLabel*> Label;        // [0] is Label1
    QPushButton* BitBtn_start = nullptr;
    QPushButton* BitBtn_pause = nullptr;
    QPushButton* BitBtn_close = nullptr;

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public:
    void reject() override;

private:
    void status_message(int step, int kind);
    void position_message(int what, qintptr value);
    void done_message(int rows, int kind);
    // Back to idle: the worker released, start enabled, the bar at 0.
    void end_run();
    // Lets a worker waiting after a warning go on.
    void resume_worker();

    std::unique_ptr<tbase_updatethread, BaseUpdateReleaser> worker_;
};
