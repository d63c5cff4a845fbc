#pragma once

// A data grid whose cells are edited in place while it is not read-only
// (it starts read-only), except the fields kept read-only. Every accepted cell is one edit and post of the
// record set's row; a value the field cannot take is refused and the cell
// keeps what it had. Flags are check boxes, a field with a pick list gets a
// drop-down of its items (typing stays free). Enter moves to the next
// visible cell, also while read-only; past the last cell of the last row,
// or Down on the last row, an editable grid asks its owner for a new row.

#include "datagrid.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>

class RecordSet;

class EditGrid : public DataGrid {
    Q_OBJECT
public:
    explicit EditGrid(QWidget* parent = nullptr);
    ~EditGrid() override;

    void set_read_only(bool read_only);
    bool is_read_only() const { return read_only_; }
    // A field whose cells stay read-only while the grid is editable.
    void set_field_read_only(const QString& field, bool read_only);
    bool is_field_read_only(const QString& field) const { return read_only_fields_.contains(field.toLower()); }

    // Runs between the user's value and the post of every cell edit (not
    // for edits made on the record set directly).
    void set_before_post(std::function<void(RecordSet&)> hook) { before_post_ = std::move(hook); }
    // The background of a row's cells; an invalid colour leaves the view's.
    void set_row_colour(std::function<QColor(const RecordSet&, int row)> colour);
    // The drop-down items of a field's cells; an empty list removes it.
    void set_pick_list(const QString& field, const QStringList& items);
    QStringList pick_list(const QString& field) const { return pick_lists_.value(field.toLower()); }

    // What a user's edit of a cell does: the value into `field` of view row
    // `row`, then the hook and the post. False when the grid is read-only,
    // the field is not a column, or the record set refuses the value.
    bool edit_cell(int row, const QString& field, const QVariant& value);

    // Moves to the next visible cell as Enter does.
    void move_to_next_cell();

signals:
    // Enter past the last cell, or Down on the last row, of an editable grid.
    void append_wanted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class EditGridModel;
    friend class EditGridDelegate;
    bool write_cell(int row, int column, const QVariant& value);
    int next_visible_column(int after) const;
    // The view row the record set shows as current, or the grid's own.
    int current_row() const;

    bool read_only_ = true;
    std::function<void(RecordSet&)> before_post_;
    std::function<QColor(const RecordSet&, int)> row_colour_;
    QHash<QString, QStringList> pick_lists_;  // by lower-case field name
    QSet<QString> read_only_fields_;          // lower-case
};
