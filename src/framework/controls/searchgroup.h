#pragma once

// The search group of the list windows and dialogs, "查詢": radio buttons
// that pick the column (each captioned with its own name until the form
// sets its field's title; the first checked), the search box (editable; its
// items are the history the search keeps) and the search button. A click on
// a radio button puts the focus into the box; the button and Enter in the
// box emit search_requested(). What a search does is the form's
// (gridsearch.h).

#include <QGroupBox>
#include <QList>
#include <QStringList>

#include <initializer_list>

class QComboBox;
class QRadioButton;
class TBitBtn;

class SearchGroup : public QGroupBox {
    Q_OBJECT
public:
    SearchGroup(QWidget* parent, const QString& name, const QStringList& radio_names,
                const QString& combo_name = QStringLiteral("ComboBox_search"),
                const QString& button_name = QStringLiteral("BitBtn_search"),
                const QString& button_caption = QStringLiteral("查詢"));

    QList<QRadioButton*> radios;
    QComboBox* combo = nullptr;
    TBitBtn* button = nullptr;

    // The item of `fields` that belongs to the checked radio button (item 0
    // for the first); empty when none is checked or the list is shorter.
    QString field(const QStringList& fields) const;
    // Shown when the group and its box are: the box takes the focus.
    bool focus_box(const QWidget* window) const;
    // The first radio buttons captioned with `titles` and shown, the rest
    // hidden (a radio without a field to search is no choice); the first
    // checked.
    void set_titles(const QStringList& titles);
    // Hands the radio buttons, in order, to a form's members of their names.
    void hand_radios_to(std::initializer_list<QRadioButton**> members) const;

    // `count` names: `prefix` followed by `first`, `first` + 1 … ("Radio_1" …).
    static QStringList numbered(const QString& prefix, int first, int count);

signals:
    void search_requested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
