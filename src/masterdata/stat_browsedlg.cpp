/*
 * Shows the window that sends the company's delivery-area page to the desktop browser and reports
 * the outcome in a label. Showing the window starts Timer1; its tick builds address_ from the
 * company values in mode 2 and hands over to navigate(), which 刷新 calls again with the same
 * address. Opening goes through url_opener(), one replaceable function shared by all windows of
 * this class.
 */
#include "stat_browsedlg.h"

#include "bitbtn.h"
#include "company.h"
#include "deliarea_data.h"
#include "formparts.h"
#include "mdihost.h"
#include "namedcontrol.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

Tstat_browsedialog::UrlOpener& url_opener()
{
    // A local static is built on first use, so the opener can be installed or read without
    // depending on the start order of other static objects.
    static Tstat_browsedialog::UrlOpener opener;
    return opener;
}

bool open_url(const QUrl& url)
{
    // An empty std::function counts as false, which selects QDesktopServices.
    const Tstat_browsedialog::UrlOpener& opener = url_opener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

QString caption_of(int mode)
{
    switch (mode) {
    case 1: return QStringLiteral("目的地查詢");
    case 2: return QStringLiteral("派件區域查詢");
    case 3: return QStringLiteral("中心文檔");
    default: return Tstat_browsedialog::caption;
    }
}

}  // namespace

Tstat_browsedialog::UrlOpener Tstat_browsedialog::install_url_opener(UrlOpener opener)
{
    // The old opener is moved out before the slot is overwritten, so the caller can hand it back
    // to install_url_opener() later and restore the earlier state.
    UrlOpener previous = std::move(url_opener());
    url_opener() = std::move(opener);
    return previous;
}

Tstat_browsedialog* Tstat_browsedialog::create_with_mode(int mode)
{
    auto* window = new Tstat_browsedialog(mode);
    show_mdi_child(window);
    return window;
}

Tstat_browsedialog::Tstat_browsedialog(int mode) : TcommonForm(nullptr), mode_(mode)
{
    setObjectName(form_name);
    setWindowTitle(caption_of(mode));

    auto* bar = make_control<QFrame>(this, "Panel1");
    QHBoxLayout* buttons = make_toolbar(bar, 4);
    BitBtn1 = make_button<TBitBtn>(bar, "BitBtn1", QStringLiteral("打印"));
    BitBtn1->hide();
    BitBtn2 = make_button<TBitBtn>(bar, "BitBtn2", QStringLiteral("刷新"));
    BitBtn3 = make_button<TBitBtn>(bar, "BitBtn3", QStringLiteral("關閉"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);
    form_layout()->addWidget(bar);

    Web = make_control<QLabel>(this, "Web");
    Web->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Web->setWordWrap(true);
    Web->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Web->setMargin(12);
    // Hidden until navigate() has something to report; in modes 1 and 3 address_ stays empty, so
    // the label stays out of sight.
    Web->hide();
    form_layout()->addWidget(Web, 1);

    Timer1 = make_timer(this, "Timer1", open_delay_ms);
    connect(Timer1, &QTimer::timeout, this, &Tstat_browsedialog::Timer1Timer);
    connect(BitBtn2, &QPushButton::clicked, this, &Tstat_browsedialog::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tstat_browsedialog::BitBtn3Click);
}

Tstat_browsedialog::~Tstat_browsedialog() = default;

void Tstat_browsedialog::FormShow()
{
    TcommonForm::FormShow();
    Timer1->start();
}

void Tstat_browsedialog::Timer1Timer()
{
    // Stopped first, so one showing gives one tick; a repeating timer would open the page every
    // half second.
    Timer1->stop();
    if (mode_ != 2)
        return;
    const CompanyValues values = company();
    address_ = delivery_area::page_address(values.company_track_url, values.web_track_page);
    navigate();
}

void Tstat_browsedialog::navigate()
{
    // Covers 刷新 pressed before the timer has fired, as well as the modes that build no address.
    if (address_.isEmpty())
        return;
    Web->show();
    // An empty QUrl means the address was turned down as no web address, and the opener is then
    // not called at all.
    const QUrl url = delivery_area::web_address(address_);
    if (url.isEmpty())
        Web->setText(text_not_web + address_);
    else if (!open_url(url))
        Web->setText(text_open_failed + address_);
    else
        Web->setText(text_opened + url.toString());
}

void Tstat_browsedialog::BitBtn2Click()
{
    navigate();
}

void Tstat_browsedialog::BitBtn3Click()
{
    Button1Click();
}
