/*
 * Passes the parent on; focus handling comes from the base template.
 */
#include "edit_new.h"

TEdit_new::TEdit_new(QWidget* parent) : FieldFocus(parent) {}
