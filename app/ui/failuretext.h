// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/capturefailure.h"
#include "capture/cardsession.h"

#include <QString>

// A failure as the window tells it: the facts, and what to change in the window ("Hardware",
// "Open COM port", the device box, "Configure"). A port that would not open reads
// "Could not open device <path>", then the rest on a second line.
QString windowFailureText(const CaptureFailure& failure);

// An SD card failure as the "Instrument files" window tells it: the facts and what to press.
QString windowCardFailureText(const CardFailure& failure);
