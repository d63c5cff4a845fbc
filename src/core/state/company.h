#pragma once

// The company values of the user's network, read from its company row at
// login and read by every module afterwards, and the prepaid values of an
// agent station.
//
// The login's company worker writes them before it posts the message that
// tells the login dialog to read them; other threads take a copy.

#include "decimal.h"

#include <QString>

class RecordSet;

struct CompanyValues {
    QString company_cname;
    QString company_ename;
    QString company_caddr;
    QString company_eaddr;
    QString company_tel;
    QString company_fax;
    QString company_guina;    // invoice title
    QString company_guino;    // tax number
    QString company_guiaddr;  // invoice address
    QString company_url;
    QString company_email;
    QString company_ip;
    bool company_cnetbak = false;
    bool company_jobchk = false;
    int company_m = 0;
    int company_n = 0;
    bool company_sametime = false;
    // Arrival scans are compared with the shipping scans.
    bool company_ismaniarrive = false;
    // Delivery scans are compared with the waybills.
    bool company_ismanisend = false;
    // Shipping scans are compared with the waybills.
    bool company_ismanisql = false;
    QString company_track_url;
    QString company_collect_cur = QStringLiteral("RMB");
    QString company_cur = QStringLiteral("RMB");
    bool company_iscenter = false;
    // The product kind follows from the weight.
    bool company_isweigproduct = false;
    QString company_center_stano;
    Decimal company_center_limit;
    // The latest station messages are shown after an online login.
    bool show_login_messages = false;
    int message_days = 2;
    // Weight limit of documents (DOX) and its text; set only when the
    // product kind follows from the weight.
    Decimal company_doxweig;
    QString company_doxweig_text;
    int company_c4_mode = 0;
    // The waybill check-digit rule of the "hvb" edition.
    bool jobno_check_on = false;
    int jobno_length = 0;
    int jobno_serial_length = 0;
    int jobno_serial_digits = 0;
    int jobno_modulus = 0;
    QString web_track_page = QStringLiteral("statasp.asp");
};

struct PrepaidValues {
    bool prepaid_flag = false;  // "QUOTYPE" of the station's customer row
    Decimal prepaid_balance;    // money paid in ("balance1")
    Decimal prepaid_minimum;    // required balance ("balance")
};

// A copy of the current values; safe from any thread.
CompanyValues company();
void set_company(const CompanyValues& values);
// Back to the values before any company row was read.
void reset_company();

PrepaidValues prepaid();
void set_prepaid(const PrepaidValues& values);

// The values a company row gives, starting from `before` (values a row
// leaves alone keep theirs). `online` is the program's state at login.
// The network code of the row, trimmed and lower-cased, goes to `network`.
CompanyValues company_values_from_row(const CompanyValues& before, const RecordSet& rows, int row, bool online,
                                      QString* network);

// The weight in its shortest text, with "0" added when its next-to-last
// character is the point: 0.5 gives "0.50", 12 "12", 0.125 "0.125".
QString doxweig_text(const Decimal& weight);

// Weight limit of documents: the company value company_doxweig; 0 until a
// company row sets it.
Decimal company_doxweig();
void set_company_doxweig(const Decimal& limit);
// "SPX" when the weight is above the company's limit, else "DOX".
QString dox_or_spx(const Decimal& weight);

// The mode switch "c4": "2" gives 2, "1" gives 1, empty gives 0; any other
// text keeps `before`.
int c4_mode(const QString& c4, int before);

// True when the version a network wants is newer than `have`, compared part
// by part as numbers (1.0.10 is newer than 1.0.9).
bool version_is_newer(const QString& wanted, const QString& have);

// The main window's caption as the company row gives it: the company's name
// and the program version, or "ORMX繫統" when no company name is known.
QString main_window_caption();
// The company's name as captions show it: the name from the company values,
// or "ORMX繫統" while it is empty or blank (no company row was read).
QString caption_company_name();
// The caption that shows a prepaid balance: `company_name` (V<version>版)
// －－－您當前的餘額：<balance>元.
QString balance_caption(const QString& company_name, const QString& balance);
