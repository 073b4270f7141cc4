// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

class QLabel;
class QWidget;

// The window's font: Verdana at 11 pixels, or the closest font installed.
void applyWindowFont(QWidget *window);

// Draws the maker's logo in the label, its white background left unpainted.
void showLogo(QLabel *image);

// Labels size themselves to their text, keeping their place.
void fitLabelsToText(QWidget *window);

// The pale field behind a value label (red 209, green 243, blue 243).
void styleValueLabel(QLabel *label);

// Sets a value label's caption; the label sizes itself to its text, as a
// thin strip while empty.
void setValueCaption(QLabel *label, const QString &caption);
