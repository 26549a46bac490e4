#pragma once

#include "decode/models.h"
#include "decode/types.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

// An instrument on a pseudo-terminal: the program (or a test) opens the slave device like a
// real serial port, and the stand-in answers from the master side in the same event loop.
class FakeInstrument : public QObject {
    Q_OBJECT
public:
    struct Options {
        int model = 0;
        QString pngPath;           // empty: the built-in test screen
        int chunkSize = 0;         // bytes per write; 0: as much as the terminal takes
        int paceMs = 0;            // pause between chunks
        qint64 cutAfter = -1;      // hang up after sending this many bytes in all; -1: never
        bool stalePrompt = false;  // a leftover "ch> " ahead of the echo
        bool noScreenDump = false; // firmware without the command: "capture?"
        bool silent = false;       // hears every line and answers none (a sleeping instrument)
        qint64 stallAfter = -1;    // fall silent, line still up, after this many bytes in all
        quint32 seed = 1;
    };

    explicit FakeInstrument(const Options& options, QObject* parent = nullptr);
    ~FakeInstrument() override;

    // Opens the pseudo-terminal; throws PanelError when it cannot.
    void Start();
    QString DevicePath() const { return m_slavePath; }
    // A stable name for the device path; an existing link is replaced.
    void MakeLink(const QString& linkPath);
    bool Connected() const { return m_master >= 0; }

    const QImage& Screen() const { return m_screen; }
    // Echo, frame and prompt, as a "capture" is answered.
    QByteArray CaptureReply() const;
    // As if the cable were pulled: the other side sees a hangup.
    void Hangup();

signals:
    void LineReceived(const QString& line);
    void HungUp();

private:
    void OnReadable();
    void Answer(const QByteArray& line);
    void Queue(const QByteArray& bytes);
    void Pump();

    Options m_options;
    QImage m_screen;
    QByteArray m_frame;
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
    QByteArray m_line;
    bool m_lastWasCr = false;
    QByteArray m_pending;
    qint64 m_sent = 0;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer* m_paceTimer = nullptr;
};
