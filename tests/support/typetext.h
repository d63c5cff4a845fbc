#pragma once

#include <QString>

class QWidget;

// Types text into a widget as key presses carrying the characters; works for
// Chinese, where QTest::keyClicks does not.
void type_text(QWidget* widget, const QString& text);
