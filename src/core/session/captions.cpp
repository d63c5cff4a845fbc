/*
 * Turns the balance into its shortest text and pairs it with the company name.
 */
#include "captions.h"

#include "company.h"
#include "decimal.h"

QString prepaid_balance_caption(const Decimal& balance)
{
    return balance_caption(caption_company_name(), balance.to_shortest());
}
