#pragma once

// The company row of a network (table `company`), as the company, system and
// upgrade parameter dialogs read it. They edit it in memory and save what
// changed through Tcompany_save (d_company_save.h).

#include "dberror.h"

#include <QString>

class RecordSet;

// Loads every column of the row whose network is `network` (no row when it
// has none) on the server connection. On failure `rows` is left closed, and
// `error` says why.
bool open_company_row(RecordSet* rows, const QString& network, DbError* error);
