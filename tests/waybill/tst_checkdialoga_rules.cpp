// The rules of check dialog A without its window: which waybills each mode
// may edit, what a read row puts on the screen, the checks before a save in
// their order, the payment-kind rules, the exact total, the price request
// of F8 and F12 (no goods code and no stale contract sent), the cache
// lookups of single fields and who may delete.

#include "checka_rules.h"
#include "d_quote_quote.h"
#include "recordset.h"
#include "rowset.h"

#include <QtTest>

using namespace checka;
using V = ReadVerdict;

// The data tables below use this enum as a column type, so addColumn and QFETCH must find it
// registered as a metatype; the declaration has to stand at global scope, ahead of that use.
Q_DECLARE_METATYPE(ReadVerdict)
Q_DECLARE_METATYPE(FreightPriceMemo::Need)

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid number; callers pass
// literals or values written in the test rows.
Decimal dec(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

// A waybill that passes every check of check mode.
CheckAEntry complete_entry()
{
    // Product, collect customer, currency and collect amount are left unset. PP is what makes this
    // pass: the same entry with CC is refused for the missing currency. Tests of pricing must add
    // a product themselves.
    CheckAEntry e;
    e.manino = QStringLiteral("20260101");
    e.jobno = QStringLiteral("W0001");
    e.hub = QStringLiteral("H1");
    e.clno = QStringLiteral("CA1");
    e.custno = QStringLiteral("NA0");
    e.dest = QStringLiteral("D1");
    e.cc = QStringLiteral("PP");
    e.weig = dec("1.50");
    e.actual = dec("1.20");
    return e;
}

// `entry` with one field changed, written "field=value" (empty: no change).
CheckAEntry changed(CheckAEntry e, const QString& change)
{
    // The text is split at the first "=" and the value is not trimmed: "clno= CA1 " keeps its
    // blanks and "sdaddr2=" sets an empty string. An empty change gives an empty field name,
    // matches no branch and returns the entry as it came. A misspelt field ends the run through
    // qFatal, so it cannot pass as "nothing changed".
    const QString field = change.section(QLatin1Char('='), 0, 0);
    const QString value = change.section(QLatin1Char('='), 1);
    if (field == QLatin1String("clno"))
        e.clno = value;
    else if (field == QLatin1String("sdaddr2"))
        e.sdaddr2 = value;
    else if (field == QLatin1String("custno"))
        e.custno = value;
    else if (field == QLatin1String("cc"))
        e.cc = value;
    else if (field == QLatin1String("hub"))
        e.hub = value;
    else if (field == QLatin1String("dest"))
        e.dest = value;
    else if (field == QLatin1String("product"))
        e.product = value;
    else if (field == QLatin1String("weig"))
        e.weig = dec(value.toLatin1().constData());
    else if (field == QLatin1String("pcs"))
        e.pcs = value;
    else if (field == QLatin1String("date"))
        e.datem_date = QDate::fromString(value, Qt::ISODate);
    else if (field == QLatin1String("time"))
        e.datem_time = QTime::fromString(value);
    else if (field == QLatin1String("actual"))
        e.actual = dec(value.toLatin1().constData());
    else if (field == QLatin1String("charge"))
        e.charge = dec(value.toLatin1().constData());
    else if (field == QLatin1String("remark"))
        e.remark = value;
    else if (!field.isEmpty())
        qFatal("unknown field %s", qPrintable(field));
    return e;
}

// Builds a row set in memory in place of a server answer. Values go in by position, so each list
// in `rows` must follow the order of `names`.
RowSet rows_of(const QStringList& names, const QList<QVariantList>& rows)
{
    RowSet set;
    // Every column gets the same text definition, even where a test stores dates, integers or
    // decimal variants in it; the tests rely on the stored values, not on the declared kind.
    QList<FieldDef> fields;
    for (const QString& n : names)
        fields << FieldDef{n, FieldKind::Text, 30, -1};
    set.set_fields(fields);
    for (const QVariantList& r : rows)
        set.append_row(r);
    return set;
}

}  // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once per row.
// The class has no data members and each test builds its own entries and row sets, so slots can be
// added or moved freely.
class TestCheckARules : public QObject {
    Q_OBJECT

private slots:
    // Covers mode, row found, checked flag and F7 tick together. Values in a row must follow the
    // order of the addColumn calls, with the types declared there.
    void read_verdicts_data()
    {
        QTest::addColumn<bool>("check_mode");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QVariant>("iskm");
        QTest::addColumn<bool>("add_ticked");
        QTest::addColumn<ReadVerdict>("verdict");
        QTest::addColumn<QString>("text");
        // An invalid QVariant plays the NULL flag. Both modes read it as unchecked, which has
        // opposite results: check mode loads the waybill, modify mode refuses it.
        const QVariant null_flag;
        QTest::newRow("check, unchecked") << true << true << QVariant(false) << false << V::Load << "";
        QTest::newRow("check, empty flag counts as unchecked") << true << true << null_flag << false << V::Load << "";
        QTest::newRow("check, checked") << true << true << QVariant(true) << false << V::RefuseChecked
                                        << "此提單已檢核！！！";
        QTest::newRow("modify, checked") << false << true << QVariant(true) << false << V::Load << "";
        QTest::newRow("modify, unchecked") << false << true << QVariant(false) << false << V::RefuseUnchecked
                                           << "此提單未檢核！！！";
        QTest::newRow("modify, empty flag") << false << true << null_flag << false << V::RefuseUnchecked
                                            << "此提單未檢核！！！";
        // The offer to add needs all three: check mode, no row, and the tick. Without the tick, or
        // in modify mode with it, the two rows below expect the plain "not found" text.
        QTest::newRow("check, missing, F7") << true << false << null_flag << true << V::AskAdd
                                            << "提單不存在，是否新增？";
        QTest::newRow("check, missing") << true << false << null_flag << false << V::NotFound << "此提單不存在！！！";
        QTest::newRow("modify, missing, F7") << false << false << null_flag << true << V::NotFound
                                             << "此提單不存在！！！";
    }
    void read_verdicts()
    {
        QFETCH(bool, check_mode);
        QFETCH(bool, found);
        QFETCH(QVariant, iskm);
        QFETCH(bool, add_ticked);
        QFETCH(ReadVerdict, verdict);
        QFETCH(QString, text);
        // The row is appended even for the missing cases, where it just holds the null flag.
        RowSet rows = rows_of({QStringLiteral("iskm")}, {});
        rows.append_row({iskm});
        // `found &&` comes first so that the flag of a row is not read for a waybill that was not
        // found.
        const ReadVerdict got = checka::read_verdict(check_mode, found, found && row_iskm(rows, 0), add_ticked);
        QCOMPARE(got, verdict);
        // Load must give an empty text, while AskAdd gives its question through the same function
        // as the refusals.
        QCOMPARE(refusal_text(got), text);
    }

    // Converts two contrasting rows over one current entry, to show which fields come from the row
    // and which stay as they were on the screen.
    void row_onto_screen()
    {
        // There is no "contact" column here on purpose of the check further down: the contact of
        // `current` must come through unchanged.
        RowSet rows = rows_of({"jobno", "manino", "date", "datem", "hub", "clno", "cod_charge", "made", "pcs", "cnaddr",
                               "weig"},
                              {});
        const QDateTime date(QDate(2025, 3, 4), QTime(0, 0));
        const QDateTime datem(QDate(2025, 3, 5), QTime(10, 11, 12));
        // This row triggers each fallback at once: empty manifest number, route of two blanks,
        // zero cash on delivery beside a currency of USD, and an empty cnaddr.
        rows.append_row(
            {"W1", "", date, datem, "  ", "CA1", dec("0.00").to_variant(), "USD", 3, "", dec("2.5").to_variant()});
        // The counterpart has all of these filled in, so its own values must win over those in
        // `current`.
        rows.append_row({"W2", "M-9", date, datem, "H9", "CA1", dec("12.00").to_variant(), "USD", 1, "addr",
                         dec("1").to_variant()});
        CheckAEntry current;
        current.manino = QStringLiteral("20260101");
        current.date = QDate(2026, 1, 1);
        current.hub = QStringLiteral("H1");
        current.contact = QStringLiteral("聯絡");
        current.jobno = QStringLiteral("W1");

        // Check mode keeps its manifest for a row without one; a blank route
        // keeps the route shown; no cash on delivery gives the default currency.
        CheckAEntry e = entry_from_row(rows, 0, true, current, QStringLiteral("RMB"));
        QCOMPARE(e.manino, QStringLiteral("20260101"));
        // The date goes with the manifest number. The row carries 2025-03-04, but as its number is
        // blank in check mode, 2026-01-01 stays together with 20260101.
        QCOMPARE(e.date, QDate(2026, 1, 1));
        QCOMPARE(e.hub, QStringLiteral("H1"));
        // The row says USD, yet its cod_charge is 0.00, so the default passed in is used. The
        // second row has 12.00 and keeps its USD.
        QCOMPARE(e.made, QStringLiteral("RMB"));
        // One datem value of the row is split over two fields of the entry, the day and the time
        // of day.
        QCOMPARE(e.datem_date, QDate(2025, 3, 5));
        QCOMPARE(e.datem_time, QTime(10, 11, 12));
        QCOMPARE(e.pcs, QStringLiteral("3"));
        QCOMPARE(e.contact, QStringLiteral("聯絡"));
        // The row was given 2.5; the weight comes out with two decimals.
        QCOMPARE(e.weig.to_string(), QStringLiteral("2.50"));
        // The lookup is expected for this row, whose cnaddr is empty, and not for the second one,
        // whose cnaddr is "addr".
        QVERIFY(consignee_lookup_after_read(e));

        // Modify mode takes the row's manifest even when it is blank.
        e = entry_from_row(rows, 0, false, current, QStringLiteral("RMB"));
        QCOMPARE(e.manino, QString());
        QCOMPARE(e.date, QDate(2025, 3, 4));

        e = entry_from_row(rows, 1, true, current, QStringLiteral("RMB"));
        QCOMPARE(e.manino, QStringLiteral("M-9"));
        QCOMPARE(e.hub, QStringLiteral("H9"));
        QCOMPARE(e.made, QStringLiteral("USD"));
        QVERIFY(!consignee_lookup_after_read(e));
    }

    // The expected values fall into three groups: fields carried over in both modes, the manifest
    // number carried over in check mode alone, and fields set back to defaults.
    void reset_keeps_what_the_next_waybill_needs()
    {
        CheckAEntry full = complete_entry();
        full.prodno = QStringLiteral("P1");
        full.contact = QStringLiteral("聯絡");
        full.date = QDate(2026, 2, 2);
        // The charge and the payment kind are moved off their defaults first. complete_entry
        // already has PP, so without the CC below a reset that left the kind alone would still
        // pass.
        full.charge = dec("99.00");
        full.cc = QStringLiteral("CC");
        // Day and time are handed in rather than read from the clock, which keeps the expected
        // values fixed.
        const QDate today(2026, 3, 3);
        const QTime now(9, 30);
        for (bool check : {true, false}) {
            const CheckAEntry e = reset_entry(full, check, today, now, QStringLiteral("RMB"));
            QCOMPARE(e.jobno, full.jobno);
            QCOMPARE(e.hub, full.hub);
            QCOMPARE(e.prodno, full.prodno);
            QCOMPARE(e.contact, full.contact);
            QCOMPARE(e.date, full.date);
            // The one expectation that depends on the mode: modify mode starts the next waybill
            // with no manifest number.
            QCOMPARE(e.manino, check ? full.manino : QString());
            QCOMPARE(e.clno, QString());
            QCOMPARE(e.cc, QStringLiteral("PP"));
            QCOMPARE(e.product, QStringLiteral("DOX"));
            QCOMPARE(e.pcs, QStringLiteral("1"));
            QVERIFY(e.charge.is_zero());
            QCOMPARE(e.made, QStringLiteral("RMB"));
            QCOMPARE(e.datem_date, today);
            QCOMPARE(e.datem_time, now);
        }
    }

    // `change` is a comma-separated list of words that save_checks turns into field changes. Empty
    // `control` and `message` mean that the save is allowed.
    void save_checks_data()
    {
        QTest::addColumn<bool>("check_mode");
        QTest::addColumn<bool>("f11");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("message");
        QTest::newRow("complete") << true << false << "" << "" << "";
        QTest::newRow("manifest, check mode") << true << false << "manino" << "dbedit_manino" << "倉單號碼不能為空！！！";
        QTest::newRow("manifest, modify mode") << false << false << "manino" << "" << "";
        // Two faults at once show the order: the manifest number is reported and the waybill
        // number is not mentioned.
        QTest::newRow("manifest before number") << true << false << "manino,jobno" << "dbedit_manino"
                                                << "倉單號碼不能為空！！！";
        QTest::newRow("number") << true << false << "jobno" << "Edit_jobno" << "提單號碼不能為空！！！";
        QTest::newRow("route") << true << false << "hub" << "ComboBox_hub" << "路線不能為空！！！";
        QTest::newRow("blank customer") << true << false << "clno" << "dbedit_clno" << "客戶代號不能為空！！！";
        QTest::newRow("station") << true << false << "custno" << "dbEdit_custno" << "寄件站點不能為空！！！";
        QTest::newRow("destination") << true << false << "dest" << "dbedit_dest" << "目的地號不能為空！！！";
        // Collect customer and currency are both unset here. With F11 on, the customer is required
        // and is reported ahead of the currency; the next row, with F11 off, goes straight to the
        // currency.
        QTest::newRow("CC, F11, no collect customer") << true << true << "cc" << "Edit_sdaddr2" << "到付客戶不能為空！！！";
        QTest::newRow("CC, no F11, no collect customer, no currency")
            << true << false << "cc" << "dbcombobox_cur" << "到付幣別不能為空！！！";
        QTest::newRow("CC, zero collect amount") << true << false << "cc,cur" << "edit_cc" << "到付款不能為0！！！";
        // One cent is enough to pass: the amount has to differ from zero, with no larger minimum.
        QTest::newRow("CC complete without F11") << true << false << "cc,cur,cc_charge" << "" << "";
        // The word "dp" puts the kind in small letters, so this row checks both that DP follows
        // the collect rules of CC and that case does not matter.
        QTest::newRow("DP as CC") << true << false << "dp,cur" << "edit_cc" << "到付款不能為0！！！";
        // F11 is on, but the kind is PP: neither a collect customer nor a currency is asked for.
        QTest::newRow("PP needs no currency") << true << true << "" << "" << "";
        QTest::newRow("chargeable weight") << true << false << "weig" << "edit_weig" << "材積重不能為0！！！";
        QTest::newRow("actual weight") << true << false << "actual" << "Edit_actual" << "實重不能為0！！！";
        // A weight of -1.00 gets the same refusal as zero, so the check must be "greater than
        // zero" and not merely "not zero".
        QTest::newRow("negative weight") << true << false << "negative" << "edit_weig" << "材積重不能為0！！！";
    }
    void save_checks()
    {
        QFETCH(bool, check_mode);
        QFETCH(bool, f11);
        QFETCH(QString, change);
        QFETCH(QString, control);
        QFETCH(QString, message);
        CheckAEntry e = complete_entry();
        // Words are applied one after another to the same entry. A new word in the table needs a
        // branch here; without one the entry stays complete.
        for (const QString& c : change.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // Several branches set blanks instead of clearing the field, because a value of
            // nothing but spaces must count as empty.
            if (c == QLatin1String("manino"))
                e.manino = QStringLiteral("  ");
            else if (c == QLatin1String("jobno"))
                e.jobno.clear();
            else if (c == QLatin1String("hub"))
                e.hub.clear();
            else if (c == QLatin1String("clno"))
                e.clno = QStringLiteral("   ");
            else if (c == QLatin1String("custno"))
                e.custno = QStringLiteral(" ");
            else if (c == QLatin1String("dest"))
                e.dest = QStringLiteral(" ");
            else if (c == QLatin1String("cc"))
                e.cc = QStringLiteral("CC");
            else if (c == QLatin1String("dp"))
                e.cc = QStringLiteral("dp");
            else if (c == QLatin1String("cur"))
                e.cur = QStringLiteral("RMB");
            else if (c == QLatin1String("cc_charge"))
                e.cc_charge = dec("0.01");
            else if (c == QLatin1String("weig"))
                e.weig = dec("0");
            else if (c == QLatin1String("actual"))
                e.actual = dec("0.00");
            else if (c == QLatin1String("negative"))
                e.weig = dec("-1.00");
        }
        // An absent refusal is turned into two empty strings, which lets passing and refused rows
        // share the same comparisons.
        const auto refusal = save_refusal(e, check_mode, f11);
        QCOMPARE(refusal ? refusal->control : QString(), control);
        QCOMPARE(refusal ? refusal->message : QString(), message);
    }

    // The first station is used unless it is blank or the flag in the third argument is set; then
    // the second one is taken.
    void save_station_of_new_waybill()
    {
        QCOMPARE(save_station(QStringLiteral("NB0"), QStringLiteral("NA0"), false), QStringLiteral("NB0"));
        QCOMPARE(save_station(QStringLiteral(" "), QStringLiteral("NA0"), false), QStringLiteral("NA0"));
        // A new waybill after one of another station was read.
        QCOMPARE(save_station(QStringLiteral("NB0"), QStringLiteral("NA0"), true), QStringLiteral("NA0"));
    }

    void total_is_exact()
    {
        // The five small amounts add up to 0.68, and 1234567.89 + 0.68 = 1234568.57. The large
        // amount makes sure that cents survive next to seven digits before the point.
        CheckAEntry e;
        e.charge = dec("0.10");
        e.pro_charge = dec("0.20");
        e.cust_charge = dec("0.30");
        e.oth_charge = dec("1234567.89");
        e.insurance = dec("0.01");
        e.otherfee = dec("0.07");
        // In binary floating point 0.1 + 0.2 + 0.3 is not 0.6.
        QCOMPARE(total_of(e).to_string(), QStringLiteral("1234568.57"));
        // With nothing filled in, the total still prints two decimals.
        e = CheckAEntry{};
        QCOMPARE(total_of(e).to_string(), QStringLiteral("0.00"));
        // Blanks around the count are ignored. Text that is not a whole number gives 0; "1.5" is
        // not cut down to 1.
        QCOMPARE(pieces_of(QStringLiteral(" 12 ")), 12);
        QCOMPARE(pieces_of(QStringLiteral("1.5")), 0);
    }

    // The two currency columns have three kinds of value: a code to set, an empty string meaning
    // "empty the field", and an invalid QVariant meaning "leave the field alone".
    void payment_kinds_data()
    {
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("network");
        QTest::addColumn<bool>("f11");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QVariant>("cur_on_change");
        QTest::addColumn<QVariant>("cur_on_leave");
        QTest::addColumn<bool>("zeroed");
        QTest::addColumn<bool>("clear_collect");
        const QVariant unchanged;
        QTest::newRow("CA") << "CA" << "na" << false << false << QVariant("") << QVariant("") << true << true;
        // F11 does not rescue the collect customer here: for a kind that is not collect, it is
        // cleared either way.
        QTest::newRow("PP with F11") << "PP" << "na" << true << false << QVariant("") << QVariant("") << true << true;
        QTest::newRow("CC") << "CC" << "na" << false << true << QVariant("CCU") << QVariant("DEF") << false << true;
        // With a collect kind, F11 decides whether the collect customer is kept. The kind is in
        // small letters to show that case is ignored.
        QTest::newRow("CC with F11") << "cc" << "na" << true << true << QVariant("CCU") << QVariant("DEF") << false
                                     << false;
        // Choosing the kind still fills in CCU, but leaving the field must not replace the
        // currency with DEF. This row differs from the one above in both kind and network.
        QTest::newRow("DP in zjk") << "DP" << "zjk" << true << true << QVariant("CCU") << unchanged << false << false;
    }
    void payment_kinds()
    {
        QFETCH(QString, cc);
        QFETCH(QString, network);
        QFETCH(bool, f11);
        QFETCH(bool, enabled);
        QFETCH(QVariant, cur_on_change);
        QFETCH(QVariant, cur_on_leave);
        QFETCH(bool, zeroed);
        QFETCH(bool, clear_collect);
        // Two moments are tested for one kind: payment_changed, which is given CCU as currency,
        // and payment_left, which is given DEF and also looks at network and F11. Both must agree
        // on enabling the collect fields and on zeroing the amount.
        const PaymentState changed = payment_changed(cc, QStringLiteral("CCU"));
        QCOMPARE(changed.collect_enabled, enabled);
        // `cur` is optional; when it is not set it becomes an invalid QVariant, which is how the
        // table writes "unchanged".
        QCOMPARE(changed.cur ? QVariant(*changed.cur) : QVariant(), cur_on_change);
        // cc_charge holds a value just when the amount on the screen is to be overwritten, so its
        // presence is compared with `zeroed`.
        QCOMPARE(changed.cc_charge.has_value(), zeroed);
        const PaymentState left = payment_left(cc, QStringLiteral("DEF"), network, f11);
        QCOMPARE(left.collect_enabled, enabled);
        QCOMPARE(left.cur ? QVariant(*left.cur) : QVariant(), cur_on_leave);
        QCOMPARE(left.cc_charge.has_value(), zeroed);
        if (left.cc_charge)
            QVERIFY(left.cc_charge->is_zero());
        QCOMPARE(left.clear_collect_customer, clear_collect);
        // The same column serves twice: the focus goes to the freight exactly when the collect
        // customer is cleared.
        QCOMPARE(left.focus_freight, clear_collect);
    }

    // The order of the checks differs by key. F8 asks for customer, destination, kind, weight; F12
    // for destination, kind, weight and the customer last. Rows with two blanks pin this down:
    // with customer and destination both missing, F8 names the customer and F12 the destination.
    void pricing_checks_data()
    {
        QTest::addColumn<bool>("collect");
        QTest::addColumn<QString>("blank");
        QTest::addColumn<QString>("message");
        QTest::newRow("F8 customer first") << false << "clno,dest" << "批價，客戶代號為空！！！";
        QTest::newRow("F8 destination") << false << "dest,product" << "批價，目的地不能為空！！！";
        QTest::newRow("F8 kind") << false << "product" << "批價，類型不能為空！！！";
        QTest::newRow("F8 weight") << false << "weig" << "批價，重量不能為0！！！";
        QTest::newRow("F8 passes") << false << "" << "";
        QTest::newRow("F12 destination first") << true << "dest,clno" << "目的地不能為空！！！";
        QTest::newRow("F12 kind") << true << "product,weig" << "類型不能為空！！！";
        QTest::newRow("F12 weight") << true << "weig,clno" << "重量不能小於0！！！";
        QTest::newRow("F12 customer") << true << "clno" << "批價，客戶代號為空！！！";
    }
    void pricing_checks()
    {
        QFETCH(bool, collect);
        QFETCH(QString, blank);
        QFETCH(QString, message);
        CheckAEntry e = complete_entry();
        // complete_entry has no product, and without one every row would stop at the kind check or
        // earlier.
        e.product = QStringLiteral("SPX");
        for (const QString& b : blank.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (b == QLatin1String("clno"))
                e.clno = QStringLiteral(" ");
            else if (b == QLatin1String("dest"))
                e.dest.clear();
            else if (b == QLatin1String("product"))
                e.product.clear();
            else if (b == QLatin1String("weig"))
                e.weig = Decimal(0, 2);
        }
        const auto refusal = collect ? collect_price_refusal(e) : freight_price_refusal(e);
        QCOMPARE(refusal ? refusal->message : QString(), message);
    }

    // F8 sent the goods code as the contract number, and F12 sent whatever
    // contract the previous request left: neither reaches the server.
    void price_request_sends_no_goods_code_and_no_stale_contract()
    {
        // One request object serves both calls, because the second part depends on what the first
        // one left in it.
        Tquote_quote quote;
        CheckAEntry e = complete_entry();
        // The blanks around both customer codes must be gone in the request.
        e.clno = QStringLiteral(" CA1 ");
        e.sdaddr2 = QStringLiteral(" CB1 ");
        // A goods code is set so that it would show up if it were copied into the contract number,
        // which has to stay empty.
        e.prodno = QStringLiteral("P1");
        e.pcs = QStringLiteral(" 3 ");
        e.product = QStringLiteral("SPX");
        e.datem_date = QDate(2026, 4, 5);
        e.datem_time = QTime(17, 45);

        fill_price_request(quote, e, QStringLiteral("NA0"), false);
        QCOMPARE(quote.clno, QStringLiteral("CA1"));
        QCOMPARE(quote.bargain_no, QString());
        QCOMPARE(quote.custno, QStringLiteral("NA0"));
        QCOMPARE(quote.loc_code, QStringLiteral("NA0"));
        QCOMPARE(quote.pcs, 3);
        QCOMPARE(quote.weig.to_string(), QStringLiteral("1.50"));
        // The time of day is dropped: 17:45 on the waybill becomes midnight in the request.
        QCOMPARE(quote.datem, QDateTime(QDate(2026, 4, 5), QTime(0, 0)));

        // What the server answered to the F8 request of another customer.
        quote.bargain_no = QStringLiteral("B-CA1");
        quote.charge = dec("88.00");
        // The last argument selects the collect price: the customer is now taken from sdaddr2, CB1
        // in place of CA1, and the contract and charge planted above must be wiped.
        fill_price_request(quote, e, QStringLiteral("NA0"), true);
        QCOMPARE(quote.clno, QStringLiteral("CB1"));
        QCOMPARE(quote.bargain_no, QString());
        QVERIFY(quote.charge.is_zero());
    }

    // What a save with "(F8)運費批價" ticked prices first: only a change of
    // what the price request carries since the last price of the waybill.
    void price_before_save_data()
    {
        using N = FreightPriceMemo::Need;
        QTest::addColumn<QString>("last");  // "", "freight" or "collect"
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("f12");
        QTest::addColumn<N>("need");
        // Without an earlier price the answer is Freight even with F12 ticked and a collect
        // customer present.
        QTest::newRow("never priced") << "" << "" << false << N::Freight;
        QTest::newRow("never priced, F12 ticked") << "" << "" << true << N::Freight;
        QTest::newRow("nothing changed") << "freight" << "" << false << N::None;
        QTest::newRow("customer blanks around") << "freight" << "clno= CA1 " << false << N::None;
        // Weights are compared by value: 1.5 equals 1.50, while 1.51 further down asks for a new
        // price.
        QTest::newRow("weight at another scale") << "freight" << "weig=1.5" << false << N::None;
        QTest::newRow("freight typed over") << "freight" << "charge=9.99" << false << N::None;
        QTest::newRow("actual weight") << "freight" << "actual=7.00" << false << N::None;
        QTest::newRow("remark") << "freight" << "remark=x" << false << N::None;
        // This matches the request, which carries the waybill's day at midnight; a change of date
        // does count.
        QTest::newRow("time of day") << "freight" << "time=18:00:00" << false << N::None;
        // A freight price is asked for the sender, so another collect customer does not make it
        // stale, not even with F12 ticked.
        QTest::newRow("collect customer, sender priced") << "freight" << "sdaddr2=CB2" << true << N::None;
        QTest::newRow("customer") << "freight" << "clno=CA2" << false << N::Freight;
        QTest::newRow("origin station") << "freight" << "custno=NA1" << false << N::Freight;
        QTest::newRow("payment kind") << "freight" << "cc=CC" << false << N::Freight;
        QTest::newRow("route") << "freight" << "hub=H2" << false << N::Freight;
        QTest::newRow("destination") << "freight" << "dest=D2" << false << N::Freight;
        QTest::newRow("product") << "freight" << "product=DOX" << false << N::Freight;
        QTest::newRow("chargeable weight") << "freight" << "weig=1.51" << false << N::Freight;
        QTest::newRow("pieces") << "freight" << "pcs=3" << false << N::Freight;
        QTest::newRow("waybill date") << "freight" << "date=2026-04-06" << false << N::Freight;
        QTest::newRow("collect, nothing changed") << "collect" << "" << false << N::None;
        // The mirror case: a collect price is asked for sdaddr2, so a new sender leaves it valid.
        QTest::newRow("collect, sender changed") << "collect" << "clno=CA2" << true << N::None;
        // Once the inputs have changed, the F12 tick decides which price is asked. The same new
        // weight gives Collect with the tick and Freight without it in the next row, although the
        // last price was a collect one.
        QTest::newRow("collect, weight, F12 ticked") << "collect" << "weig=3.00" << true << N::Collect;
        QTest::newRow("collect, weight, F12 unticked") << "collect" << "weig=3.00" << false << N::Freight;
        // F12 is ticked, but there is no collect customer left to price for, so the freight price
        // is asked.
        QTest::newRow("collect customer cleared") << "collect" << "sdaddr2=" << true << N::Freight;
        QTest::newRow("collect customer changed") << "collect" << "sdaddr2=CB2" << true << N::Collect;
    }
    void price_before_save()
    {
        QFETCH(QString, last);
        QFETCH(QString, change);
        QFETCH(bool, f12);
        QFETCH(FreightPriceMemo::Need, need);
        // The values below differ from those in the table, such as 2 pieces against "pcs=3", so
        // that each change is a real one.
        CheckAEntry e = complete_entry();
        e.product = QStringLiteral("SPX");
        e.pcs = QStringLiteral("2");
        e.sdaddr2 = QStringLiteral("CB1");
        e.datem_date = QDate(2026, 4, 5);
        e.datem_time = QTime(9, 0);
        FreightPriceMemo memo;
        if (!last.isEmpty()) {
            const bool collect = last == QLatin1String("collect");
            // The memo stores the inputs together with the kind of price. Station and entry must
            // be the same as in before_save below, or every row would look changed.
            memo.priced(price_inputs(e, QStringLiteral("NA0"), collect), collect);
        }
        // changed() works on a copy, so `e` is still the priced entry when it is used again after
        // forget().
        QCOMPARE(memo.before_save(changed(e, change), QStringLiteral("NA0"), f12), need);
        // Another waybill on the screen: its price is asked again.
        memo.forget();
        // Unchanged inputs no longer help after forget(). Even the collect rows with F12 ticked go
        // back to Freight, as if never priced.
        QCOMPARE(memo.before_save(e, QStringLiteral("NA0"), f12), FreightPriceMemo::Need::Freight);
    }

    // The finders ignore case and return the code as the cache spells it: "SA2" finds the row and
    // gives back "sa2".
    void cache_lookups()
    {
        RecordSet sector;
        sector.load(rows_of({"member", "name"}, {{"SA1", "甲外務"}, {"sa2", "乙"}}));
        QCOMPARE(find_courier(sector, QStringLiteral("sa1"))->code, QStringLiteral("SA1"));
        QCOMPARE(find_courier(sector, QStringLiteral("SA2"))->code, QStringLiteral("sa2"));
        QVERIFY(!find_courier(sector, QStringLiteral("SA9")));
        // An empty code finds nothing.
        QVERIFY(!find_courier(sector, QString()));

        RecordSet cust;
        cust.load(rows_of({"clno", "chname", "cname"}, {{"CA1", "甲客戶有限公司", "甲客戶"}}));
        // Blanks around the code are ignored. The last argument chooses the name column: "na"
        // gives chname and "qvr" gives cname.
        QCOMPARE(find_customer(cust, QStringLiteral(" ca1 "), QStringLiteral("na"))->name,
                 QStringLiteral("甲客戶有限公司"));
        QCOMPARE(find_customer(cust, QStringLiteral("ca1"), QStringLiteral("qvr"))->name, QStringLiteral("甲客戶"));
        QCOMPARE(find_customer(cust, QStringLiteral("ca1"), QStringLiteral("na"))->code, QStringLiteral("CA1"));
        // A code is compared as a whole value, never as a pattern.
        QVERIFY(!find_customer(cust, QStringLiteral("CA%"), QStringLiteral("na")));
        QVERIFY(!find_customer(cust, QStringLiteral("C"), QStringLiteral("na")));

        RecordSet product;
        // The name of the second row is also the code of the third. Row order wins over an exact
        // code match, so P2 is expected.
        product.load(rows_of({"stano", "station"}, {{"P1", "文件"}, {"P2", "茶葉"}, {"茶葉", "別的"}}));
        // Typed as the name: the first row whose code or name matches.
        QCOMPARE(find_product(product, QStringLiteral("茶葉"))->code, QStringLiteral("P2"));
        QCOMPARE(find_product(product, QStringLiteral("p1"))->name, QStringLiteral("文件"));
        QVERIFY(!find_product(product, QStringLiteral("P3")));

        RecordSet dest;
        // Three different values in code, ename and stano show which column is matched: D1 finds
        // the row, ZZ does not.
        dest.load(rows_of({"code", "ename", "cname", "stano"}, {{"X", "D1", "甲地", "ZZ"}}));
        QCOMPARE(find_destination(dest, QStringLiteral("d1"))->name, QStringLiteral("甲地"));
        // The destination's code is its ename, not the stano alias.
        QVERIFY(!find_destination(dest, QStringLiteral("ZZ")));

        RecordSet stat;
        stat.load(rows_of({"stano", "station"}, {{"NA0", "甲站"}}));
        QCOMPARE(find_station(stat, QStringLiteral("na0"))->name, QStringLiteral("甲站"));

        // A record set that was never loaded must give "not found" instead of failing.
        RecordSet closed;
        QVERIFY(!find_station(closed, QStringLiteral("NA0")));
    }

    // The group must begin with ADMIN in any case; more text may follow, as in "Admin_area". It is
    // not trimmed, so a leading blank refuses, and ADMI is too short.
    void who_may_delete_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("may");
        QTest::newRow("ADMIN") << "ADMIN" << true;
        QTest::newRow("admin in small letters") << "admin" << true;
        QTest::newRow("Admin_area") << "Admin_area" << true;
        QTest::newRow("ADMI") << "ADMI" << false;
        QTest::newRow("clerk") << "CLERK" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank first") << " ADMIN" << false;
    }
    void who_may_delete()
    {
        QFETCH(QString, group);
        QFETCH(bool, may);
        QCOMPARE(may_delete(group), may);
    }
};

// This main creates no GUI application, so the tests run without a display and must not create
// widgets.
QTEST_GUILESS_MAIN(TestCheckARules)
#include "tst_checkdialoga_rules.moc"
