#pragma once

// An edit for a list of codes and code ranges ("A01,A02,A05-A20") that gives
// a query condition on one column, with the codes as bound values.
//
// FieldSQL() is built from the current text at every call:
//  - the text is split at "," into items, each trimmed; an empty text gives
//    an empty condition and no values;
//  - an item without "-" is the term "(F = ?)" with the item as its value;
//  - an item with "-" splits at the first "-" into a low and a high end (both
//    trimmed): "(F between ? and ?)" with both, or "(F = ?)" with the low end
//    when the high end is empty;
//  - the terms are joined with " or " and the whole is put in parentheses.
// F is FieldName, a column name of the program's own. FieldValues() lists the
// values in the order of the "?" markers; the caller appends the condition
// to its WHERE clause and binds FieldValues(). No typed text ever becomes
// SQL text.
//
// Leaving the edit trims its text and accepts only digits, the letters A-Z
// and a-z, "," and "-", and characters that Big5 holds as two bytes (Chinese
// codes); anything else (a blank inside, a quote, a full stop, a control
// character, a character Big5 lacks) shows FieldRemark + "非法，請重新輸入！！！"
// (title "警告") and puts the focus back. exited(), the form's exit
// handler, follows the check. Leaving and entering follow the rules of
// focuscolour.h (another window or MDI child is no exit; entering selects
// the text).

#include <QLineEdit>
#include <QVariantList>

class TEdit_Multi : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit_Multi(QWidget* parent = nullptr);

    const QString& FieldName() const { return field_name_; }
    void setFieldName(const QString& name) { field_name_ = name; }
    const QString& FieldRemark() const { return field_remark_; }
    // Also sets the hint: "請鍵入" + remark + "或用逗號分隔的" + remark +
    // "範圍(例如：A01,A02,A05-A20)".
    void setFieldRemark(const QString& remark);

    QString FieldSQL() const;
    QVariantList FieldValues() const;

    // The rule of the exit check, for a text already trimmed.
    static bool is_acceptable(const QString& text);

signals:
    void exited();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The exit check, then exited().
    void check();

    // The condition and its values from the current text.
    QString build(QVariantList* values) const;

    QString field_name_;
    QString field_remark_;
};
