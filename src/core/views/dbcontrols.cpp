/*
 * Ties line edits, a combo box, a check box and a date edit to one field of a record set's current
 * row. Signals from the record set reach FieldLink, which looks up the field index again when
 * needed and calls the control's refresh; refresh reads the value back through the link and puts
 * it in the widget. User input goes the other way: a control turns it into a QVariant and hands it
 * to FieldLink::write, where an invalid QVariant means NULL. When a write is refused the control
 * refreshes, so it falls back to what the record set holds. Two flags break the loop between the
 * directions: writing_ in the link and showing_ in the date edit.
 */
#include "dbcontrols.h"
#include "mycommon.h"

#include "decimal.h"
#include "recordset.h"
#include "recordsetmodel.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QWheelEvent>

// ------------------------------------------------------------ CharLimitValidator

namespace {

// Skips a low surrogate that directly follows a high one, so a pair counts once and an unpaired
// surrogate still counts as one. The letter a plus one emoji is three UTF-16 units but two
// characters.
qsizetype char_count(const QString& text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++n;
    return n;
}

// One character back from `at`, never splitting a surrogate pair.
qsizetype char_before(const QString& text, qsizetype at)
{
    // The caller must pass at least 1; both loops in validate() test for that first.
    --at;
    if (at > 0 && text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate())
        --at;
    return at;
}

}  // namespace

CharLimitValidator::CharLimitValidator(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}

QValidator::State CharLimitValidator::validate(QString& input, int& pos) const
{
    // A limit of zero or less means no limit; refresh() of the controls sets 0 for fields without
    // a size.
    if (limit_ <= 0)
        return Acceptable;
    qsizetype excess = char_count(input) - limit_;
    if (excess <= 0)
        return Acceptable;
    // What was typed or pasted last ends at the cursor: drop that first.
    qsizetype end = qBound(qsizetype(0), qsizetype(pos), input.size());
    // With limit 5, the text abcXYde and the cursor after Y (5), the excess is 2: start goes from
    // 5 to 3, XY is removed, abcde remains and the cursor lands at 3.
    qsizetype start = end;
    while (excess > 0 && start > 0) {
        start = char_before(input, start);
        --excess;
    }
    input.remove(start, end - start);
    pos = int(start);
    qsizetype tail = input.size();
    // Excess is left here when fewer characters stood before the cursor than had to go, for
    // example with the cursor at 0. The rest comes off the end of the text.
    while (excess > 0 && tail > 0) {
        tail = char_before(input, tail);
        --excess;
    }
    input.truncate(tail);
    pos = qMin(pos, int(input.size()));
    // Too long a text is repaired in place instead of being rejected, so the part of a paste that
    // fits is kept.
    return Acceptable;
}

// -------------------------------------------------------------------- FieldLink

FieldLink::FieldLink(std::function<void()> refresh, QObject* parent) : QObject(parent), refresh_(std::move(refresh)) {}

FieldLink::~FieldLink() = default;

void FieldLink::bind(RecordSet* record_set, const QString& field)
{
    // Drops every connection from the former record set to this link, the one to destroyed
    // included. Without it, binding to the same set again would run each handler twice, and an old
    // set could still drive the control.
    if (record_set_)
        disconnect(record_set_, nullptr, this, nullptr);
    record_set_ = record_set;
    field_ = field;
    stale_ = false;
    connect_record_set();
    resolve();
    // Shows the field at once, even if the record set's controls are disabled at this moment.
    refresh();
}

void FieldLink::connect_record_set()
{
    RecordSet* rs = record_set_;
    if (!rs)
        return;
    // A reset may bring other fields, so it alone asks for a new index lookup; the other signals
    // keep the index unless the link is stale.
    connect(rs, &RecordSet::reset, this, [this] { changed(true); });
    connect(rs, &RecordSet::current_changed, this, [this] { changed(false); });
    connect(rs, &RecordSet::state_changed, this, [this] { changed(false); });
    connect(rs, &RecordSet::row_inserted, this, [this] { changed(false); });
    connect(rs, &RecordSet::row_removed, this, [this] { changed(false); });
    // A change to another row does not concern the control. A stale link lets the signal through
    // all the same, because the first signal after the controls are enabled has to bring it up to
    // date.
    connect(rs, &RecordSet::row_changed, this, [this](int row) {
        if (stale_ || !record_set_ || row == record_set_->current())
            changed(false);
    });
    connect(rs, &RecordSet::field_edited, this, [this](int field) {
        if (stale_ || field == index_)
            changed(false);
    });
    // When destroyed is emitted the RecordSet part of the object is already gone, so pointer and
    // index are cleared before refresh() and nothing is called on it. The control then acts as an
    // unbound one.
    connect(rs, &QObject::destroyed, this, [this] {
        record_set_ = nullptr;
        index_ = -1;
        refresh();
    });
}

void FieldLink::resolve()
{
    index_ = record_set_ ? record_set_->field_index(field_) : -1;
}

void FieldLink::changed(bool all)
{
    RecordSet* rs = record_set_;
    if (!rs)
        return;
    // Nothing is shown while controls are disabled, but the miss is remembered. This test comes
    // before the one for writing_, so the link's own write also leaves it stale in that case.
    if (rs->controls_disabled()) {
        stale_ = true;
        return;
    }
    // The control's own write: it already shows the value.
    if (writing_)
        return;
    // The signals missed while stale may have included a reset, so the old index cannot be relied
    // on.
    if (all || stale_)
        resolve();
    stale_ = false;
    refresh();
}

void FieldLink::refresh()
{
    if (refresh_)
        refresh_();
}

FieldDef FieldLink::field_def() const
{
    if (!is_bound())
        return {};
    return record_set_->fields().at(index_);
}

QVariant FieldLink::value() const
{
    RecordSet* rs = record_set_;
    if (!rs || index_ < 0 || !rs->is_active())
        return {};
    // Only browsing needs a current row here. While editing or inserting, the value is read
    // without looking at current().
    if (rs->state() == RecordSet::State::Browse && rs->current() < 0)
        return {};
    return rs->field(index_);
}

QVariant FieldLink::old_value() const
{
    return is_bound() ? record_set_->old_value(field_) : QVariant();
}

bool FieldLink::can_modify() const
{
    RecordSet* rs = record_set_;
    if (!rs || index_ < 0 || !rs->is_active())
        return false;
    switch (rs->state()) {
    case RecordSet::State::Edit:
    case RecordSet::State::Insert:
        return true;
    case RecordSet::State::Browse:
        // Browsing an empty set refuses changes, so typing into a control does not start a new
        // row; one has to be inserted first.
        return !rs->is_empty();
    case RecordSet::State::Inactive:
        break;
    }
    return false;
}

bool FieldLink::write(const QVariant& value)
{
    if (!can_modify())
        return false;
    RecordSet* rs = record_set_;
    // Set before edit(), since both edit() and set_field() can send signals that lead back to
    // changed(). A refresh at that point would rewrite the text under the user's cursor: in a
    // number edit with two decimals, a typed 1 would turn into 1.00 at once.
    writing_ = true;
    // Asks for edit state only when browsing. If edit() refuses, set_field() is not called.
    bool ok = rs->state() != RecordSet::State::Browse || rs->edit();
    if (ok)
        ok = rs->set_field(index_, value);
    writing_ = false;
    return ok;
}

// There are three outcomes to keep apart: no value at all (the text does not parse, so nothing
// should be written), an optional holding an invalid QVariant (write NULL), and an optional
// holding the value.
std::optional<QVariant> field_value_from_text(const QString& text, const FieldDef& field, bool was_null)
{
    const QString t = text.trimmed();
    if (field.kind == FieldKind::Text || field.kind == FieldKind::Other) {
        // Tests the untrimmed text: a text of blanks is stored as typed, while for the other kinds
        // below it counts as empty and gives NULL.
        if (text.isEmpty() && was_null)
            return QVariant();
        return QVariant(text);
    }
    if (t.isEmpty())
        return QVariant();
    bool ok = false;
    switch (field.kind) {
    case FieldKind::Integer: {
        const qlonglong n = t.toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(n)) : std::nullopt;
    }
    case FieldKind::Decimal: {
        std::optional<Decimal> d = Decimal::parse(t);
        if (!d)
            return std::nullopt;
        // Rounds to the field's scale before storing, so 1.234 becomes 1.23 at scale 2. A negative
        // scale means none is known, and the number is kept as typed.
        return field.scale >= 0 ? d->rounded(field.scale).to_variant() : d->to_variant();
    }
    case FieldKind::Float: {
        const double v = t.toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(v)) : std::nullopt;
    }
    case FieldKind::Date: {
        // The text must match the whole format, so a date still being typed, such as 2024/1, gives
        // no value yet.
        const QDate d = QDate::fromString(t, date_format);
        return d.isValid() ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    case FieldKind::DateTime: {
        const QDateTime d = QDateTime::fromString(t, date_time_format);
        return d.isValid() ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    case FieldKind::Time: {
        const QTime d = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        return d.isValid() ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    case FieldKind::Boolean: {
        const QString l = t.toLower();
        if (l == QLatin1String("true") || l == QLatin1String("1"))
            return QVariant(true);
        if (l == QLatin1String("false") || l == QLatin1String("0"))
            return QVariant(false);
        return std::nullopt;
    }
    // Bytes fields cannot be filled from typed text; just the empty text, handled above, gets
    // through as NULL. Text and Other have already returned and are listed to complete the switch.
    case FieldKind::Bytes:
    case FieldKind::Text:
    case FieldKind::Other:
        break;
    }
    return std::nullopt;
}

namespace {

// The size limit of a text field, 0 for none.
int text_limit(const FieldLink& link)
{
    const FieldDef def = link.field_def();
    return link.is_bound() && def.kind == FieldKind::Text && def.size > 0 ? def.size : 0;
}

bool is_null(const QVariant& v)
{
    // Covers both a QVariant without a type and a typed one that is null.
    return !v.isValid() || v.isNull();
}

}  // namespace

// ----------------------------------------------------------------------- DbEdit

DbEdit::DbEdit(QWidget* parent)
    : QLineEdit(parent), link_([this] { refresh(); }), limit_(new CharLimitValidator(0, this))
{
    setValidator(limit_);
    // textEdited fires for the user's edits but not for setText(), so showing a value in refresh()
    // does not write it back.
    connect(this, &QLineEdit::textEdited, this, &DbEdit::on_text_edited);
}

void DbEdit::bind(RecordSet* record_set, const QString& field)
{
    link_.bind(record_set, field);
}

void DbEdit::set_read_only(bool read_only)
{
    read_only_ = read_only;
    refresh();
}

void DbEdit::refresh()
{
    // The limit has to be current before setText(), because a line edit runs its validator over
    // text set by code too. A smaller limit left from another field would cut the value shown.
    limit_->set_limit(text_limit(link_));
    // An unbound edit keeps its text. One bound to a field the record set lacks goes on from here
    // instead and ends up empty and read-only.
    if (!link_.record_set()) {
        setReadOnly(read_only_);
        return;
    }
    setReadOnly(read_only_ || !link_.can_modify());
    const QString text = shown_text(link_.value(), link_.field_def());
    // setText() moves the cursor to the end and drops selection and undo history, so it is left
    // out when the text is already right.
    if (text != this->text())
        setText(text);
}

void DbEdit::on_text_edited(const QString& text)
{
    if (!link_.record_set())
        return;
    const std::optional<QVariant> value = field_value_from_text(text, link_.field_def(), is_null(link_.old_value()));
    // Half-typed numbers and dates wait for the next key; leaving shows the
    // value written last.
    if (value && !link_.write(*value))
        refresh();
}

void DbEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Replaces unfinished input by the stored value: typing 12x into an Integer field writes 1,
    // then 12, and nothing for 12x, so leaving shows 12.
    if (link_.record_set())
        refresh();
}

// ------------------------------------------------------------------- DbComboBox

DbComboBox::DbComboBox(QWidget* parent)
    : QComboBox(parent), link_([this] { refresh(); }), limit_(new CharLimitValidator(0, this))
{
    // Must come first: without an editable box there is no line edit, so lineEdit() would be null
    // and setValidator() would have nothing to act on.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setValidator(limit_);
    // textEdited and activated both come from user actions, not from setCurrentIndex() or
    // setEditText(), so refresh() causes no write through them.
    connect(lineEdit(), &QLineEdit::textEdited, this, &DbComboBox::write_text);
    connect(this, &QComboBox::activated, this, [this](int index) { write_text(itemText(index)); });
}

void DbComboBox::bind(RecordSet* record_set, const QString& field)
{
    link_.bind(record_set, field);
}

void DbComboBox::set_read_only(bool read_only)
{
    read_only_ = read_only;
    refresh();
}

bool DbComboBox::effective_read_only() const
{
    return read_only_ || (link_.record_set() && !link_.can_modify());
}

void DbComboBox::refresh()
{
    limit_->set_limit(text_limit(link_));
    // A combo box has no read-only state of its own. The line edit takes care of typing; the
    // popup, the picking keys and the wheel are refused in the overrides below.
    lineEdit()->setReadOnly(effective_read_only());
    if (!link_.record_set())
        return;
    const QString text = shown_text(link_.value(), link_.field_def());
    // Gives -1 for a text that is not among the items. Selecting an index replaces the edit text,
    // and -1 clears it, so the text is compared and set after the index.
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index != currentIndex())
        setCurrentIndex(index);
    if (currentText() != text)
        setEditText(text);
}

void DbComboBox::write_text(const QString& text)
{
    if (!link_.record_set())
        return;
    const std::optional<QVariant> value = field_value_from_text(text, link_.field_def(), is_null(link_.old_value()));
    if (value && !link_.write(*value))
        refresh();
}

void DbComboBox::set_value_text(const QString& text)
{
    // Code calling this is bound by the same read-only rule as the user.
    if (effective_read_only())
        return;
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        setCurrentIndex(index);
    setEditText(text);
    // The two setters above do not reach write_text() through the connections, so the write is
    // made here. An unbound box just shows the text.
    write_text(text);
}

void DbComboBox::showPopup()
{
    if (!effective_read_only())
        QComboBox::showPopup();
}

bool is_combo_pick_key(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_F4:
        return true;
    default:
        return false;
    }
}

void DbComboBox::keyPressEvent(QKeyEvent* event)
{
    // The arrow and page keys pick items, which a read-only box must not.
    if (is_combo_pick_key(event) && effective_read_only()) {
        // An ignored event passes on to the parent widget, so the key can still be of use there.
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DbComboBox::wheelEvent(QWheelEvent* event)
{
    if (effective_read_only()) {
        // Lets the wheel scroll a surrounding area instead of changing the item.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

// ------------------------------------------------------------------- DbCheckBox

DbCheckBox::DbCheckBox(QWidget* parent) : DbCheckBox(QString(), parent) {}

DbCheckBox::DbCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent), link_([this] { refresh(); })
{
    // setChecked() does not emit clicked, so refresh() causes no write. The signal does come for a
    // read-only box whose state stayed as it was, hence the test inside; after a refused write the
    // box has already flipped and refresh() turns it back.
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        if (!link_.record_set() || effective_read_only())
            return;
        if (!link_.write(checked ? checked_value() : unchecked_value()))
            refresh();
    });
}

void DbCheckBox::bind(RecordSet* record_set, const QString& field)
{
    link_.bind(record_set, field);
}

void DbCheckBox::set_values(const QVariant& checked, const QVariant& unchecked)
{
    // Each value is independent; an invalid QVariant brings back the default for the field's kind.
    checked_ = checked;
    unchecked_ = unchecked;
    refresh();
}

QVariant DbCheckBox::checked_value() const
{
    if (checked_.isValid())
        return checked_;
    switch (link_.field_def().kind) {
    case FieldKind::Boolean:
        return true;
    case FieldKind::Integer:
        return 1;
    default:
        return QStringLiteral("True");
    }
}

// This value is used for writing only. Display compares with the checked value, so whatever
// differs from it shows unchecked.
QVariant DbCheckBox::unchecked_value() const
{
    if (unchecked_.isValid())
        return unchecked_;
    switch (link_.field_def().kind) {
    case FieldKind::Boolean:
        return false;
    case FieldKind::Integer:
        return 0;
    default:
        return QStringLiteral("False");
    }
}

void DbCheckBox::set_read_only(bool read_only)
{
    read_only_ = read_only;
    refresh();
}

bool DbCheckBox::effective_read_only() const
{
    return read_only_ || (link_.record_set() && !link_.can_modify());
}

bool DbCheckBox::shows_checked(const QVariant& value) const
{
    if (is_null(value))
        return false;
    // The shortcuts by kind apply to the default values alone. With a checked value of 2 set on an
    // Integer field, 2 shows checked and 1 does not.
    if (!checked_.isValid()) {
        const FieldKind kind = link_.field_def().kind;
        if (kind == FieldKind::Boolean)
            return value.toBool();
        if (kind == FieldKind::Integer)
            return value.toLongLong() != 0;
    }
    return value.toString().trimmed().compare(checked_value().toString().trimmed(), Qt::CaseInsensitive) == 0;
}

void DbCheckBox::refresh()
{
    // An unbound box keeps the state the user gave it.
    if (!link_.record_set())
        return;
    setChecked(shows_checked(link_.value()));
}

void DbCheckBox::nextCheckState()
{
    if (!effective_read_only())
        QCheckBox::nextCheckState();
}

// ----------------------------------------------------------------- DbNumberEdit

DbNumberEdit::DbNumberEdit(QWidget* parent) : QLineEdit(parent), link_([this] { refresh(); })
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    update_validator();
    connect(this, &QLineEdit::textEdited, this, &DbNumberEdit::on_text_edited);
}

void DbNumberEdit::bind(RecordSet* record_set, const QString& field)
{
    link_.bind(record_set, field);
}

void DbNumberEdit::set_decimals(int decimals)
{
    // A negative count goes back to following the field; a large one is capped at what Decimal can
    // hold.
    decimals_ = decimals < 0 ? -1 : qMin(decimals, Decimal::max_scale);
    refresh();
}

int DbNumberEdit::decimals() const
{
    if (decimals_ >= 0)
        return decimals_;
    const FieldDef def = link_.field_def();
    if (def.kind == FieldKind::Integer)
        return 0;
    if (def.kind == FieldKind::Decimal && def.scale >= 0)
        return qMin(def.scale, Decimal::max_scale);
    // Reached by Float and Text fields, by decimals without a scale and by an unbound edit.
    return 2;
}

void DbNumberEdit::update_validator()
{
    const int d = decimals();
    if (d == validator_decimals_)
        return;
    validator_decimals_ = d;
    // Each part is optional, so input can start with a sign or a point. With two decimals -12.5
    // and .5 pass and 1.234 does not. Eighteen digits before the point fit a qlonglong.
    const QString pattern = d > 0 ? QStringLiteral("[-+]?\\d{0,18}(\\.\\d{0,%1})?").arg(d)
                                  : QStringLiteral("[-+]?\\d{0,18}");
    auto* old = validator();
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    // Deleted after its successor is installed; being a child of this edit it would otherwise stay
    // until the edit goes. The first call finds no validator, and deleting null does nothing.
    delete old;
}

void DbNumberEdit::set_read_only(bool read_only)
{
    read_only_ = read_only;
    refresh();
}

void DbNumberEdit::refresh()
{
    // Binding or a reset can change the field's scale, so the pattern is checked on each refresh.
    update_validator();
    if (!link_.record_set()) {
        setReadOnly(read_only_);
        return;
    }
    setReadOnly(read_only_ || !link_.can_modify());
    const std::optional<Decimal> d = Decimal::from_variant(link_.value());
    const QString text = d ? d->to_string(decimals()) : QString();
    if (text != this->text())
        setText(text);
}

void DbNumberEdit::on_text_edited(const QString& text)
{
    if (!link_.record_set())
        return;
    const QString t = text.trimmed();
    // Stays invalid for an emptied edit, which writes NULL.
    QVariant value;
    if (!t.isEmpty()) {
        std::optional<Decimal> d = Decimal::parse(t);
        if (!d)
            return;  // "-" or "." on the way to a number
        const Decimal r = d->rounded(decimals());
        switch (link_.field_def().kind) {
        case FieldKind::Integer:
            // set_decimals() can allow decimals on an Integer field, so r may still have a
            // fraction; rounding to scale 0 first makes units() the whole number.
            value = QVariant(qlonglong(r.rounded(0).units()));
            break;
        case FieldKind::Float:
            value = QVariant(r.to_double());
            break;
        default:
            value = r.to_variant();
            break;
        }
    }
    if (!link_.write(value))
        refresh();
}

void DbNumberEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Brings back the fixed format, so a typed 1.5 shows as 1.50 with two decimals, and a lone
    // sign gives way to the stored value.
    if (link_.record_set())
        refresh();
}

// ------------------------------------------------------------------- DbDateEdit

namespace {

// The minimum of a date edit, which stands for NULL.
const QDateTime null_stand_in(QDate(1000, 1, 1), QTime(0, 0));

}  // namespace

DbDateEdit::DbDateEdit(QWidget* parent) : QDateTimeEdit(parent), link_([this] { refresh(); })
{
    setMinimumDateTime(null_stand_in);
    // Shown in place of the minimum. It is a blank because an empty string would turn the special
    // text off.
    setSpecialValueText(QStringLiteral(" "));
    setDisplayFormat(date_format);
    setCalendarPopup(true);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &DbDateEdit::on_changed);
}

void DbDateEdit::bind(RecordSet* record_set, const QString& field)
{
    link_.bind(record_set, field);
}

void DbDateEdit::set_read_only(bool read_only)
{
    read_only_ = read_only;
    refresh();
}

bool DbDateEdit::is_null() const
{
    return dateTime() == minimumDateTime();
}

void DbDateEdit::refresh()
{
    if (!link_.record_set()) {
        setReadOnly(read_only_);
        return;
    }
    const FieldKind kind = link_.field_def().kind;
    const QString format = kind == FieldKind::DateTime ? date_time_format
                           : kind == FieldKind::Time   ? QStringLiteral("HH:mm:ss")
                                                       : date_format;
    // dateTimeChanged also fires when code sets the value, unlike textEdited. Without the flag,
    // moving to another row would write the shown value back and put the record set into edit
    // state. The format change is covered as well.
    showing_ = true;
    if (displayFormat() != format)
        setDisplayFormat(format);
    setReadOnly(read_only_ || !link_.can_modify());
    const QVariant v = link_.value();
    // The scope operator is needed: inside the class, is_null means the member without arguments.
    if (::is_null(v))
        setDateTime(minimumDateTime());
    else if (kind == FieldKind::Time)
        setDateTime(QDateTime(QDate(2000, 1, 1), v.toTime()));
    else
        setDateTime(v.toDateTime());
    showing_ = false;
}

void DbDateEdit::on_changed(const QDateTime& value)
{
    if (showing_ || !link_.record_set())
        return;
    QVariant v;
    // At the minimum v stays invalid and NULL is written. Otherwise the field gets the part that
    // matches its kind, so a Date field receives no time.
    if (value != minimumDateTime()) {
        switch (link_.field_def().kind) {
        case FieldKind::Date:
            v = value.date();
            break;
        case FieldKind::Time:
            v = value.time();
            break;
        default:
            v = value;
            break;
        }
    }
    if (!link_.write(v))
        refresh();
}
