/*
 * Passes the parent on; focus handling comes from the FieldFocus base.
 */
#include "maskedit_new.h"

tmaskEdit_new::tmaskEdit_new(QWidget* parent) : FieldFocus(parent) {}
