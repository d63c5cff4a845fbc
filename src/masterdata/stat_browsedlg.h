#pragma once

// The delivery-area page: the page of the company's web site that lists the
// stations' delivery areas (menu item 派件區域, mode 2). The workstation has
// no browser control: the page opens in the desktop's browser, and only as
// a web address (http or https with a host), so the company row can never
// make the workstation open a local file or run a script. `Web` stands
// where the browser was: it shows the address opened, or why it was not.
//
// Caption by mode: 1 "目的地查詢", 2 "派件區域查詢", 3 "中心文檔" (any other
// keeps "派件區域"). Half a second after the window is shown, mode 2 builds
// the address from the company's web address (company_track_url), "/" and
// the page name (web_track_page) and opens it; modes 1 and 3 open nothing.
// 刷新 (BitBtn2) opens the address again; 關閉 (BitBtn3) closes the window;
// 打印 (BitBtn1) is hidden. Each create_with_mode() makes a new window,
// shown as an MDI child of the main window.

#include "commonfrm.h"

#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QTimer;
class TBitBtn;

class Tstat_browsedialog : public TcommonForm {
    Q_OBJECT
public:
    static inline const QString form_name = QStringLiteral("stat_browsedialog");
    static inline const QString caption = QStringLiteral("派件區域");
    static constexpr int open_delay_ms = 500;

    static inline const QString text_opened = QStringLiteral("已在瀏覽器中打開：");
    static inline const QString text_not_web = QStringLiteral("不是 http 或 https 網址，不能打開：");
    static inline const QString text_open_failed = QStringLiteral("無法打開網頁：");

    // Creates the window for the mode and shows it.
    static Tstat_browsedialog* create_with_mode(int mode);
    ~Tstat_browsedialog() override;

    int mode() const { return mode_; }
    // The address built for the page; empty until mode 2 built it.
    const QString& address() const { return address_; }

    // Every open of a page goes through here; tests replace it. Returns the
    // previous opener; an empty function restores QDesktopServices.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static UrlOpener install_url_opener(UrlOpener opener);

    // 刷新: the page again.
    void BitBtn2Click();
    // 關閉.
    void BitBtn3Click();

protected:
    explicit Tstat_browsedialog(int mode);

    QLabel* Web = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn2 = nullptr;
    TBitBtn* BitBtn3 = nullptr;
    QTimer* Timer1 = nullptr;

    void FormShow() override;

private:
    void Timer1Timer();
    void navigate();

    int mode_ = 0;
    QString address_;
};
