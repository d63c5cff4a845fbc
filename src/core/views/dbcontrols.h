#pragma once

// Controls bound to a field of a RecordSet's current row.
//
// Every control:
// - shows the current row's value (the edit buffer while editing or
//   inserting; an empty buffer right after append()); NULL shows empty;
// - follows the record set (current row, reset, row and field changes,
//   state) unless its controls are disabled; the first signal after they are
//   enabled again shows the row as it is then;
// - writes as the user works: an edit writes its text at every keystroke, a
//   combo box also when an item is picked, a check box when clicked, a date
//   edit at every change. The first change of a row being browsed puts the
//   record set into edit state. post() and cancel() are the form's business;
//   cancel() shows the old value again.
// - is read-only while the record set cannot be changed (not bound, closed,
//   or browsing no row), or when set_read_only(true) says so;
// - an unbound control is a plain control.
//
// Emptied fields: a text field that the user empties becomes NULL when it
// was NULL before the edit began (so an untouched NULL never turns into ''),
// and '' otherwise; any other kind of field becomes NULL.
//
// DbEdit and DbComboBox limit the text to the field's size, counted in
// characters (a character outside the Basic Multilingual Plane counts one):
// typing stops at the limit and a paste is cut to it.

#include "recordset.h"
#include "rowset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

#include <functional>
#include <optional>


// Limits a text to a number of characters (not UTF-16 units); what goes past
// it is cut from the text just typed or pasted, before the cursor.
class CharLimitValidator : public QValidator {
    Q_OBJECT
public:
    explicit CharLimitValidator(int limit, QObject* parent = nullptr);
    void set_limit(int limit) { limit_ = limit; }
    int limit() const { return limit_; }
    State validate(QString& input, int& pos) const override;

private:
    int limit_;
};

// The binding shared by the controls: which field of which record set, and
// following its signals.
class FieldLink : public QObject {
    Q_OBJECT
public:
    // `refresh` shows the field in the control.
    explicit FieldLink(std::function<void()> refresh, QObject* parent = nullptr);
    ~FieldLink() override;

    void bind(RecordSet* record_set, const QString& field);
    RecordSet* record_set() const { return record_set_; }
    const QString& field_name() const { return field_; }
    // -1 when the record set has no such field.
    int field_index() const { return index_; }
    // The field's definition (kind Other when unbound).
    FieldDef field_def() const;
    bool is_bound() const { return record_set_ && index_ >= 0; }

    // The value to show: the current row's, or the edit buffer's; invalid
    // when there is no row.
    QVariant value() const;
    // The value the field had before the edit began.
    QVariant old_value() const;
    // True when a user's change may be written now.
    bool can_modify() const;
    // Puts a browsing record set into edit state and writes the field. False
    // (nothing written) when it cannot.
    bool write(const QVariant& value);
    // Calls the control's refresh now.
    void refresh();

private:
    void connect_record_set();
    void resolve();
    // A change of the record set; `all` when fields may have changed.
    void changed(bool all);

    std::function<void()> refresh_;
    QPointer<RecordSet> record_set_;
    QString field_;
    int index_ = -1;
    bool writing_ = false;
    bool stale_ = false;
};

// Text typed for a field, as the value to store: nothing when the text is
// not a valid value of the field's kind. `was_null`: the field was NULL
// before the edit began (for empty texts).
std::optional<QVariant> field_value_from_text(const QString& text, const FieldDef& field, bool was_null);

class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);
    void bind(RecordSet* record_set, const QString& field);
    RecordSet* record_set() const { return link_.record_set(); }
    QString field_name() const { return link_.field_name(); }
    void set_read_only(bool read_only);
    bool read_only() const { return read_only_; }
    // Shows the field again.
    void refresh();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void on_text_edited(const QString& text);

    FieldLink link_;
    CharLimitValidator* limit_;
    bool read_only_ = false;
};

// The keys with which a combo box picks an item (arrows, pages, F4): a
// read-only box refuses them.
bool is_combo_pick_key(const QKeyEvent* event);

// An editable combo box whose text is the field; its items are choices.
class DbComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget* parent = nullptr);
    void bind(RecordSet* record_set, const QString& field);
    RecordSet* record_set() const { return link_.record_set(); }
    QString field_name() const { return link_.field_name(); }
    void set_read_only(bool read_only);
    bool read_only() const { return read_only_; }
    void refresh();
    // Sets the text as if the user had typed it (written to the field).
    void set_value_text(const QString& text);

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool effective_read_only() const;
    void write_text(const QString& text);

    FieldLink link_;
    CharLimitValidator* limit_;
    bool read_only_ = false;
};

// A check box over a flag. Checked and unchecked values: by default true and
// false for a Boolean field, 1 and 0 for an Integer field (any non-zero
// value shows checked), "True" and "False" for a text field; set_values()
// sets others (texts compare trimmed and without regard to case). A NULL or
// any other value shows unchecked.
class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget* parent = nullptr);
    explicit DbCheckBox(const QString& text, QWidget* parent = nullptr);
    void bind(RecordSet* record_set, const QString& field);
    RecordSet* record_set() const { return link_.record_set(); }
    QString field_name() const { return link_.field_name(); }
    void set_values(const QVariant& checked, const QVariant& unchecked);
    QVariant checked_value() const;
    QVariant unchecked_value() const;
    void set_read_only(bool read_only);
    bool read_only() const { return read_only_; }
    void refresh();

protected:
    void nextCheckState() override;

private:
    bool effective_read_only() const;
    bool shows_checked(const QVariant& value) const;

    FieldLink link_;
    QVariant checked_;
    QVariant unchecked_;
    bool read_only_ = false;
};

// A right-aligned number edit with a fixed number of decimals: by default
// the field's scale (0 for an Integer field, 2 when the field has none).
// While typing only digits, one sign and up to that many decimals are
// accepted; leaving the edit shows the value formatted again.
class DbNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbNumberEdit(QWidget* parent = nullptr);
    void bind(RecordSet* record_set, const QString& field);
    RecordSet* record_set() const { return link_.record_set(); }
    QString field_name() const { return link_.field_name(); }
    // -1: from the field.
    void set_decimals(int decimals);
    int decimals() const;
    void set_read_only(bool read_only);
    bool read_only() const { return read_only_; }
    void refresh();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void update_validator();
    void on_text_edited(const QString& text);

    FieldLink link_;
    int decimals_ = -1;
    int validator_decimals_ = -1;
    bool read_only_ = false;
};

// A date, date-time or time edit (the format follows the field's kind:
// "yyyy/MM/dd", "yyyy/MM/dd HH:mm:ss", "HH:mm:ss"). NULL shows empty: the
// edit's minimum stands for NULL.
class DbDateEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);
    void bind(RecordSet* record_set, const QString& field);
    RecordSet* record_set() const { return link_.record_set(); }
    QString field_name() const { return link_.field_name(); }
    void set_read_only(bool read_only);
    bool read_only() const { return read_only_; }
    void refresh();
    bool is_null() const;

private:
    void on_changed(const QDateTime& value);

    FieldLink link_;
    bool read_only_ = false;
    bool showing_ = false;
};
