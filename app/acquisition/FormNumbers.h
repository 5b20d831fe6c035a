#pragma once

// Numbers typed into the acquisition forms' edits.

#include <QString>

// The whole text as a finite number (blanks around it allowed); false when
// it is empty, has anything after the number, or is not finite.
bool ReadFiniteNumber(const QString& text, double& value);
