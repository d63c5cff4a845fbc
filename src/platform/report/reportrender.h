#pragma once

// Laying out a template's bands in pages and drawing them.

#include "report.h"
#include "reporttemplate.h"

#include <QDateTime>

namespace report {

using Bindings = QList<QPair<QString, const DataSource*>>;
using Variables = QHash<QString, QVariant>;  // lower-case names

struct RenderInput {
    const Template& t;
    const Bindings& bound;
    const Variables& variables;
    QDateTime now;  // DATE and TIME
};

// Draws every page on `device` (already set to the paper); the number of
// pages, or -1 with `error`.
int render_report(const RenderInput& input, QPagedPaintDevice* device, QString* error);

// Every expression of the template against the bound data sets and the
// variables: a field a bound set lacks, a data set the template does not
// declare, an unknown name. False with `error` naming the memo.
bool check_template(const Template& t, const Bindings& bound, const Variables& variables, QString* error);

// What a memo's expressions name (text, chart label and value).
std::vector<Reference> memo_references(const MemoDef& m);

}  // namespace report
