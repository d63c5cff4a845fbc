#pragma once

// The main window's caption pieces that both the window and the heartbeat
// write, so that they name the company the same way.

#include <QString>

class Decimal;

// The caption that shows the prepaid balance: caption_company_name()
// (company.h), the program version and `balance` in its shortest form.
QString prepaid_balance_caption(const Decimal& balance);
