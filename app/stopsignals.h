// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

// SIGINT (Ctrl+C) and SIGTERM, for a command that must finish its work properly before it
// exits: while one exists, the signals no longer kill the process but emit stopRequested.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested();

private:
    QTimer m_poll;
};
