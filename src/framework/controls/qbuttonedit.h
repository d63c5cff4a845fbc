#pragma once

// A one-line edit with a "..." button at its right edge for picking a coded
// record (a station, customer, courier): the button or F4 fires
// OnButtonClick, whose handler opens the lookup and puts the chosen record
// into the edit - its name as the text and into strcurrstation, its code into
// strcurrstano. Forms query by strcurrstano.
//
// Leaving the edit (while the button is visible and enabled) keeps the choice
// only while the text still is the chosen name:
//  1. the text and strcurrstation lose their blanks;
//  2. an empty text empties strcurrstano and strcurrstation;
//  3. a text equal to strcurrstation without regard to case keeps the choice;
//  4. otherwise, when `datasource` is open, the first of its rows (in view)
//     whose `stano` equals the text (without regard to case) becomes the choice: its `station` the
//     text and strcurrstation, its `stano` strcurrstano; the record set's
//     current row, sort and filter are left alone;
//  5. in every other case the text, strcurrstano and strcurrstation are
//     emptied: a typed name is never taken for a choice.
// Then exited() (the form's exit handler) is emitted. Going to another
// window or MDI child is no leaving (focuscolour.h); entering selects the
// text.
//
// The button is square, as high as the edit, and the text ends before it.
// The button follows the edit's enabled state.

#include "recordset.h"

#include <QLineEdit>
#include <QPointer>

class QToolButton;

class TButtonEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int default_width = 150;
    static constexpr int default_height = 21;

    explicit TButtonEdit(QWidget* parent = nullptr);

    // Code and name of the chosen record.
    QString strcurrstano;
    QString strcurrstation;

    // Rows (`stano`, `station`) a typed code is looked up in on exit; not
    // owned.
    void set_datasource(RecordSet* rows) { datasource_ = rows; }
    RecordSet* datasource() const { return datasource_; }

    bool ButtonVisible() const { return button_visible_; }
    void setButtonVisible(bool visible);
    bool ButtonFlat() const;
    void setButtonFlat(bool flat);
    QString ButtonHint() const;
    void setButtonHint(const QString& hint);
    QToolButton* button() const { return button_; }

    // Fires OnButtonClick.
    virtual void button_click();

    QSize sizeHint() const override;

signals:
    void OnButtonClick();
    void entered();
    void exited();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool button_usable() const;
    void place_button();
    void check();

    QToolButton* button_;
    QPointer<RecordSet> datasource_;
    bool button_visible_ = true;
};
