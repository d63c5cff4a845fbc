/*
 * Passes its parent to ListOnlyCombo, which supplies the painting and checking.
 */
#include "combobox_new.h"

TComboBox_new::TComboBox_new(QWidget* parent) : ListOnlyCombo(parent) {}
