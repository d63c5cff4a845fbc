#pragma once

// A lookup combo box: its drop-down list shows the rows of a RecordSet (one
// column, the list field), and its value is the key field of the row picked.
// The list follows the record set as it stands - a shared cache query shows
// its own sort and filter, and a reload keeps the picked key when the row is
// still there.
//
// The box is editable; typed text is never added to the list and no inline
// completion runs (the heirs check what was typed when the user leaves).
// The value changes only by a pick from the list, set_key_value() or an
// heir's check (pick_row()); typing alone changes the text, not the key.
//
// Field binding (bind()): the box shows the list text of the row whose key
// equals the field of the current row, and a pick writes the key into the
// field. While the bound record set cannot be changed the box is read-only.
//
// entered() and exited(): the form's enter and exit handlers, emitted when
// the focus moves in from or out to another control (focuscolour.h).

#include "dbcontrols.h"
#include "recordset.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

class RecordSetModel;

class TDBLookupComboboxEh : public QComboBox {
    Q_OBJECT
public:
    explicit TDBLookupComboboxEh(QWidget* parent = nullptr);
    ~TDBLookupComboboxEh() override;

    // The rows of the list; not owned.
    void set_list_source(RecordSet* rows);
    RecordSet* list_source() const;
    // KeyField: the field whose value is the box's value.
    void set_key_field(const QString& field);
    const QString& key_field() const { return key_field_; }
    // ListField: the field the list and the text show; empty shows the key
    // field.
    void set_list_field(const QString& field);
    QString list_field() const;

    // True when the list source is open and has the key field.
    bool has_list() const;
    // True while the drop-down list is open.
    bool list_open() const;

    // The key of the row picked; invalid when none is.
    QVariant key_value() const { return key_; }
    // Picks the row whose key equals `value` and shows its text; a value that
    // no row has (or an invalid one) picks none and empties the text. Does
    // not write a bound field.
    void set_key_value(const QVariant& value);

    void bind(RecordSet* record_set, const QString& field);
    RecordSet* record_set() const { return link_.record_set(); }
    QString field_name() const { return link_.field_name(); }
    // Shows the bound field again.
    void refresh();

    void showPopup() override;

signals:
    void entered();
    void exited();

protected:
    // Picks list row `row` (a view row of the list source; -1 picks none and
    // empties the text) as the user would: shows its list text, takes its key
    // and writes the key into a bound field.
    void pick_row(int row);
    // Drops the key (none picked, a bound field set to NULL) and keeps the
    // text as it is.
    void clear_key();
    // The text of `field` in list row `row`, as the list shows it.
    QString row_text(int row, const QString& field) const;
    bool read_only_now() const;

    // The enter and exit handling, run when the focus moves in from or out
    // to another control; the base emits entered() / exited().
    virtual void field_entered();
    virtual void field_exited();

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void rebuild_model();
    // The list row holding key_, or -1.
    int key_row() const;
    // After the list changed under the box: the row of the key becomes the
    // current item again, and the text stays as it was.
    void keep_after_list_change();
    void remember_text();

    RecordSetModel* model_ = nullptr;
    QPointer<RecordSet> rows_;
    QString key_field_;
    QString list_field_;
    QVariant key_;
    QString text_before_change_;
    bool following_ = false;
    FieldLink link_;
};
