#pragma once

// A table model over a RecordSet, for the program's grids. It does not own
// the record set and keeps no copy of its rows: every cell is read in data(),
// so a list of a million rows costs only what is on screen.
//
// Shown text by field kind:
//   Text          the text
//   Integer       the number, right-aligned
//   Decimal       with the field's scale ("12.50"), or its own scale when the
//                 field has none; right-aligned
//   Float         shortest form, right-aligned
//   Date          "yyyy/MM/dd"
//   DateTime      "yyyy/MM/dd HH:mm:ss"
//   Time          "HH:mm:ss"
//   Boolean       a check mark (Qt::CheckStateRole), no text; NULL is unchecked
//   Bytes         nothing
// NULL shows as nothing.
//
// While the record set is being edited, the current row shows the edit
// buffer. While its controls are disabled the model ignores its signals and
// resets itself once at the next signal after they are enabled again.

#include "rowset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QVector>

class RecordSet;

class RecordSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordSetModel(QObject* parent = nullptr);
    ~RecordSetModel() override;

    // Not owned; nullptr detaches. A record set that is destroyed detaches
    // itself.
    void set_record_set(RecordSet* record_set);
    RecordSet* record_set() const;

    // The fields shown, in order, and their header titles (a missing or empty
    // title is the field's name). An empty list shows every field of the
    // record set. A name the record set lacks gives an empty column.
    void set_columns(const QStringList& fields, const QStringList& titles = {});
    // True when set_columns() named the columns; false when every field shows.
    bool has_explicit_columns() const { return explicit_columns_; }
    QString column_field(int column) const;
    QString title(int column) const;
    void set_title(int column, const QString& title);
    // The record set's field index of a column; -1 when it has no such field.
    int field_index(int column) const;
    // For a column of dates, times or date-times: its cell text of the widest
    // such value, as data() shows it; empty for other columns. A grid sizes
    // the column by it before any row arrives.
    QString widest_sample_text(int column) const;


    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // The text of a cell: the one place a value becomes what the grid shows.
    static QString cell_text(const QVariant& value, const FieldDef& def);
    void connect_record_set();
    void full_reset();
    // Resolves the column list against the record set's fields.
    void resolve_columns();
    // False when the change is to be ignored (controls disabled); a model
    // that missed changes resets itself instead and also returns false.
    bool follow();
    void on_reset();
    void on_row_changed(int row);
    void on_row_inserted(int row);
    void on_row_removed(int row);
    void on_field_edited(int field);
    void on_state_changed();

    struct Column {
        QString field;
        QString title;
        int index = -1;  // field index in the record set
        FieldDef def;
    };

    QPointer<RecordSet> record_set_;
    QStringList fields_;
    QStringList titles_;
    bool explicit_columns_ = false;
    QVector<Column> columns_;
    int rows_ = 0;  // the row count the views were last told
    bool stale_ = false;
    int edit_row_ = -1;  // the row being edited (its cells follow the typing), or -1
    // Between a record set's insert or remove and the views hearing of it:
    // the row and the shift that gives the old row numbers.
    int pending_row_ = -1;
    int pending_shift_ = 0;
};
