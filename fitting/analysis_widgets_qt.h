// What the analysis dialogs share: the pictures of the equivalent circuit
// and of the measured circuit, the reading of an integer field through the
// prompt service, and fields shown at full precision.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/services.h"

namespace velamor::fitting {

// The equivalent circuit (L and r in series with C parallel to G), 100 x 46
// pixels, or the measured circuit (Cm parallel to Gm), 58 x 51 pixels.
QLabel* MakeCircuitPicture(bool measured, QWidget* parent);

// Reads an integer field; on a text that is not an integer asks "Please
// enter an integer." through the prompter, gives the field the focus and
// answers false.
bool ReadIntField(QLineEdit* edit, const AppServices& services, int* value);

// Reads a number field: its whole text must be a finite number (an empty
// field is not one). Otherwise asks "Please enter a number." through the
// prompter, gives the field the focus with its text selected and answers
// false.
bool ReadRealField(QLineEdit* edit, const AppServices& services, double* value);

// A value written so that reading it back gives the same value.
void SetFullPrecision(QLineEdit* edit, double value);

// A push button with its object name.
QPushButton* MakeButton(const QString& text, const char* name, QWidget* parent);

}  // namespace velamor::fitting
