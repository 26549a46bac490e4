// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/commandline.h"
#include "capture/capturesession.h"

#include <QString>
#include <optional>

// Opens the session for a command that keeps the port open for a while (record, a series):
// the given port, or the first that is an instrument; the named model, else the one its USB
// descriptor names. Throws PanelError saying why it could not, as the command line words it.
void openCommandSession(CaptureSession& session, const CaptureOptions& options, bool identify);
