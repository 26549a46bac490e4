#pragma once

#include <QString>
#include <QByteArray>

// Reads a whole file; empty when it cannot be read.
QByteArray ReadWholeFile(const QString& path);
