#pragma once

// The list paper values: the paper of the shipping-list print, held while
// the program runs. The list-printing window reads them from printer.ini
// when it opens; the paper dialog's "設置默認值" replaces them.

#include <QString>

struct ListPaper {
    int size_code = 256;
    int width = 2100;   // 0.1 mm
    int height = 2970;  // 0.1 mm
    int bin = 65535;    // kept, never applied
    bool operator==(const ListPaper&) const = default;
};

// The values the program holds (defaults until read or replaced).
ListPaper& list_paper();

// The paper that printer.ini [SIZE] CURRSIZE names; the defaults when the
// file, the key or the paper cannot be read or its width is not above 0.
ListPaper read_list_paper();
