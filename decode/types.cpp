/*
 * Converts the text to UTF-8, which what() then returns.
 */
#include "decode/types.h"

#include <QString>

PanelError::PanelError(const QString& text) : std::runtime_error(text.toStdString()) {}
