/*
 * Maps a caller code to the opener's controls and the customer columns they take, and writes a
 * picked row into them. boxes() holds the whole mapping; texts() turns it into one string per box,
 * and deliver() pairs the two lists by index and sets each control it finds. Nothing is kept
 * between calls.
 */
#include "o_clientreturn.h"

#include "edithelpers.h"
#include "rowset.h"

#include <QLineEdit>
#include <QWidget>

namespace customer_return {

namespace {

// What an edit with a width keeps of the text: whole characters up to its
// limit, and within its maxLength, which counts UTF-16 units and would
// otherwise leave half of a character outside the basic plane behind.
QString fit_edit(const QLineEdit* edit, const QString& text)
{
    QString cut = text;
    // A width of 0 or less means no limit of this kind; only maxLength then applies.
    if (const int width = text_limit(edit); width > 0)
        cut = left_code_points(cut, width);
    if (cut.size() > edit->maxLength()) {
        cut.truncate(edit->maxLength());
        // With maxLength 5, "abcd" plus a character of two units has size 6; cutting to 5 leaves
        // its first half, which is dropped too, giving "abcd".
        if (!cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
    }
    return cut;
}

Box box(const char* control, const char* column)
{
    return {QString::fromLatin1(control), {QString::fromLatin1(column)}, {}};
}

}  // namespace

QList<Box> boxes(int caller_code)
{
    // Control names must match the opener's objectName exactly, case included: "dbEdit_sdtel" and
    // "Edit_clno" are not slips to be evened out.
    switch (caller_code) {
    case 3:
        return {box("dbedit_clno", "clno"),
                {QStringLiteral("dbedit_shipp"),
                 {QStringLiteral("chname"), QStringLiteral("phone"), QStringLiteral("ctc_sale")},
                 QStringLiteral(" ")},
                box("dbedit_sdname", "ctc_sale"),
                box("dbedit_sdaddr1", "caddr"),
                box("dbEdit_sdtel", "phone")};
    case 4:
        return {box("dbedit_clno", "clno"), box("dbedit_shipp", "chname"), box("dbedit_sdname", "ctc_sale")};
    case 5:
    case 7:
        return {box("Edit_sdaddr2", "clno"), box("Edit_enconsin2", "chname")};
    case 6:
        return {box("dbedit_clno", "clno"), box("dbedit_shipp", "chname")};
    case 3000:
        return {box("edit_clno", "clno"),     box("Edit_chname", "chname"), box("edit_caddr", "caddr"),
                box("Edit_ename1", "ename1"), box("Edit_ename2", "ename2"), box("Edit_eaddr1", "enaddr1"),
                box("Edit_eaddr2", "enaddr2"), box("Edit_city", "city"),    box("Edit_country", "country"),
                box("Edit_phone", "phone"),   box("Edit_fax", "faxno"),     box("Edit_contact", "ctc_sale")};
    case 3020:
        return {box("Edit_clno", "clno"),
                box("Edit_chname", "chname"),
                {QStringLiteral("edit_enname"), {QStringLiteral("ename1"), QStringLiteral("ename2")}, {}},
                box("Edit_caddr", "caddr"),
                box("edit_enaddr1", "enaddr1"),
                box("edit_enaddr2", "enaddr2")};
    default:
        return {};
    }
}

QStringList texts(int caller_code, const lookup_return::Row& row)
{
    QStringList out;
    for (const Box& b : boxes(caller_code)) {
        QStringList parts;
        for (const QString& column : b.columns)
            parts << row.text(column);
        // Empty parts keep their separator: for code 3 a customer without a phone gives name, two
        // blanks, contact.
        out << parts.join(b.separator);
    }
    return out;
}

bool deliver(int caller_code, QWidget* window, const lookup_return::Row& row)
{
    const QList<Box> route = boxes(caller_code);
    // The dialog holds the window in a QPointer, so a window destroyed meanwhile arrives here as
    // null.
    if (route.isEmpty() || !window)
        return false;
    // One text per box in the same order, which is what lets index i serve both lists below.
    const QStringList values = texts(caller_code, row);
    for (int i = 0; i < route.size(); ++i)
        if (auto* control = window->findChild<QWidget*>(route.at(i).control)) {
            // Only line edits have their text cut to fit; other controls get it whole.
            const auto* edit = qobject_cast<QLineEdit*>(control);
            lookup_return::set_control_text(control, edit ? fit_edit(edit, values.at(i)) : values.at(i));
        }
    // True says the code has a route, not that a control was found.
    return true;
}

}  // namespace customer_return
