// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/recordactions.h"

#include "app/inifile.h"
#include "app/picturefiles.h"
#include "app/pngexport.h"
#include "app/ui/errorguard.h"
#include "app/ui/pictureactions.h"
#include "capture/capturesession.h"
#include "capture/liveframefeed.h"
#include "decode/types.h"

#include <QDir>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <utility>

namespace {
// Turns the live screen into files in three ways. Each frame from the feed goes through takeFrame
// into the rolling buffer and, while m_writer is set, into the recording as well; saveRecent
// replays the buffer into a writer of its own. The repeated save runs on a timer and uses the
// picture's quick save, at once while Live runs, otherwise after a requested capture has arrived.
// Signals of the session clear the buffer, end a recording and start or stop the timer.
const QString pictureSection = QStringLiteral("Picture");
const QString animationKey = QStringLiteral("Animation");
const QString recentKey = QStringLiteral("RecentSeconds");
const QString repeatKey = QStringLiteral("RepeatSeconds");
constexpr int defaultRecentSeconds = 30;
const QString approximatedNote =
    QStringLiteral("; frames of more than 256 colours got the nearest ones (WebP keeps them all)");
} // namespace

// The button pointers stay null until buildControls runs, so code that can run earlier, such as
// loadSettings, checks them first. The buffer begins with 30 * 1000 = 30000 ms, which loadSettings
// may change.
RecordActions::RecordActions(QMainWindow* window, CaptureSession& session, PictureActions& pictures)
    : QObject(window), m_window(window), m_session(session), m_pictures(pictures),
      m_feed(new LiveFrameFeed(session, this)), m_recent(defaultRecentSeconds * 1000, recentByteLimit) {
    // Must run before the first frame: frame times, the recording's start and the end of Live are
    // all read from this one clock and compared with each other.
    m_clock.start();
    connectGuarded(m_feed, &LiveFrameFeed::frame, window,
                   [this](const QImage& screen) { takeFrame(screen); });
    // A new Live run drops the frames of the one before, so a replay never joins two runs; -1
    // makes saveRecent measure up to the present again.
    connectGuarded(&session, &CaptureSession::liveStarted, window, [this] {
        m_recent.clear();
        m_liveEndedAt = -1;
    });
    // Fixes the end of the kept seconds. If Live stops at 50000 ms and the user saves at 80000 ms,
    // the replay still ends at 50000.
    connectGuarded(&session, &CaptureSession::liveStopped, window, [this] {
        m_liveEndedAt = m_clock.elapsed();
        if (m_writer)
            finishRecording();
    });
    connect(&session, &CaptureSession::opened, this, [this] { updateRepeat(); });
    connect(&session, &CaptureSession::closed, this, [this] { updateRepeat(); });
    connect(&session, &CaptureSession::disconnected, this, [this] { updateRepeat(); });
    connectGuarded(&m_repeat, &QTimer::timeout, window, [this] { repeatSave(); });
    // Queued: the window shows the new picture first, and that is what is saved.
    connect(
        &session, &CaptureSession::frameReady, this,
        [this, window] {
            // Pictures that no repeated save waits for are left alone. The flag is cleared before
            // saving, so an error in the save cannot make the next picture count as part of the
            // series.
            if (!std::exchange(m_repeatWaiting, false))
                return;
            guarded(window, [this] { saveRepeated(); });
        },
        Qt::QueuedConnection);
    // A capture of the series that ends without a picture: the next one the user asks for is theirs.
    connect(&session, &CaptureSession::problem, this, [this] { m_repeatWaiting = false; });
    connect(&session, &CaptureSession::captureCancelled, this, [this] { m_repeatWaiting = false; });
}

RecordActions::~RecordActions() = default;

// The spin box takes whatever the two rounded-down widths leave, so the row ends exactly at the
// edge of the place. With x = 10 and a width of 200, "Record" starts at 10, "Last 30 s" at 10 + 58
// = 68 and the box at 68 + 76 = 144, 66 wide; the buttons are 2 narrower to leave gaps.
void RecordActions::buildControls(QWidget* client, const QRect& place) {
    // Record, "Last 30 s" and the repeat box share the row: the middle caption is the longest.
    const int recordWidth = place.width() * 29 / 100, recentWidth = place.width() * 38 / 100;
    m_recordButton = new QPushButton(QStringLiteral("Record"), client);
    m_recordButton->setObjectName(QStringLiteral("recordButton"));
    // A click flips the checked state by itself, before the handler runs; startRecording and
    // finishRecording then set it to what really happened.
    m_recordButton->setCheckable(true);
    m_recordButton->setGeometry(place.x(), place.y(), recordWidth - 2, place.height());
    m_recordButton->setToolTip(
        QStringLiteral("Record the live screen into an animation; again to stop (F7)"));
    m_recordButton->setAccessibleName(m_recordButton->toolTip());
    connectGuarded(m_recordButton, &QPushButton::clicked, m_window, [this] { toggleRecording(); });

    m_recentButton = new QPushButton(client);
    m_recentButton->setObjectName(QStringLiteral("recentButton"));
    m_recentButton->setGeometry(place.x() + recordWidth, place.y(), recentWidth - 2, place.height());
    connectGuarded(m_recentButton, &QPushButton::clicked, m_window, [this] { saveRecent(); });

    m_repeatBox = new QSpinBox(client);
    m_repeatBox->setObjectName(QStringLiteral("repeatBox"));
    const int repeatX = place.x() + recordWidth + recentWidth;
    m_repeatBox->setGeometry(repeatX, place.y(), place.right() + 1 - repeatX, place.height());
    m_repeatBox->setRange(0, 3600);
    m_repeatBox->setPrefix(QStringLiteral("\u21bb "));
    m_repeatBox->setSuffix(QStringLiteral(" s"));
    m_repeatBox->setSpecialValueText(QStringLiteral("\u21bb off"));
    m_repeatBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_repeatBox->setToolTip(QStringLiteral(
        "Capture and quick-save the screen every so many seconds while the port is open (0: off)"));
    m_repeatBox->setAccessibleName(m_repeatBox->toolTip());
    connect(m_repeatBox, &QSpinBox::valueChanged, this, [this](int seconds) {
        if (seconds == m_repeatSeconds)
            return;
        setRepeatSeconds(seconds);
        emit settingChanged(pictureSection, repeatKey, QString::number(seconds));
    });
    // Loaded seconds reach the box here. The handler above finds them equal to m_repeatSeconds and
    // returns, so they are not reported as a user's change.
    m_repeatBox->setValue(m_repeatSeconds);
    // Called for its side effect of labelling the new button; the returned text is not needed.
    recentCaption();
}

QString RecordActions::recentCaption() const {
    const QString caption = QStringLiteral("Save the last %1 seconds").arg(m_recent.lengthMs() / 1000);
    if (m_recentButton) {
        m_recentButton->setText(QStringLiteral("Last %1 s").arg(m_recent.lengthMs() / 1000));
        m_recentButton->setToolTip(caption + QStringLiteral(" of the live screen (Ctrl+F7)"));
        m_recentButton->setAccessibleName(m_recentButton->toolTip());
    }
    return caption;
}

void RecordActions::loadSettings(const IniFile& settings) {
    const QString format = settings.readString(pictureSection, animationKey, QStringLiteral("gif")).trimmed();
    // Anything but "webp", in whatever case, means GIF, a misspelt value included.
    m_format = format.compare(QLatin1String("webp"), Qt::CaseInsensitive) == 0 ? AnimationFormat::Webp
                                                                               : AnimationFormat::Gif;
    bool ok = false;
    // An absent key gives an empty string, which fails to convert. So absent, "abc", "0" and "-5"
    // all give 30 seconds, while "900" is cut to 600.
    const int seconds = settings.readString(pictureSection, recentKey, QString()).toInt(&ok);
    // Up to ten minutes: the byte limit would cut a longer one short anyway.
    m_recent.setLength(qint64(ok && seconds > 0 ? std::min(seconds, 600) : defaultRecentSeconds) * 1000);
    recentCaption();
    const int repeat = settings.readString(pictureSection, repeatKey, QString()).toInt(&ok);
    // Clamped to the range of the spin box: 5000 becomes 3600 and -3 becomes 0, which is off.
    setRepeatSeconds(ok ? std::clamp(repeat, 0, 3600) : 0);
}

// Serves both the box's own handler and the settings. The box is touched only when it shows
// another value, and with its signals blocked, so the handler is not entered again.
void RecordActions::setRepeatSeconds(int seconds) {
    m_repeatSeconds = seconds;
    if (m_repeatBox && m_repeatBox->value() != seconds) {
        const QSignalBlocker quiet(m_repeatBox);
        m_repeatBox->setValue(seconds);
    }
    updateRepeat();
}

// May be called after any change of the session or the setting, since it works out the wanted
// state afresh.
void RecordActions::updateRepeat() {
    const bool wanted = m_repeatSeconds > 0 && m_session.isOpen();
    if (!wanted) {
        m_repeat.stop();
        // A capture still on its way when the series ends is then shown but not saved.
        m_repeatWaiting = false;
        return;
    }
    // A timer already running at the right interval is left alone; restarting it would put off the
    // next save and reset the count. Going from 10 to 20 seconds does restart it, with the first
    // save 20 seconds later.
    if (!m_repeat.isActive() || m_repeat.interval() != m_repeatSeconds * 1000) {
        m_repeatCount = 0;
        m_repeat.start(m_repeatSeconds * 1000);
    }
}

void RecordActions::repeatSave() {
    if (!m_session.isOpen()) {
        m_repeat.stop();
        return;
    }
    if (m_session.isLive()) {
        saveRepeated();
        return;
    }
    // Without Live the picture in the view is an old one: each picture of the series is a
    // new capture, saved once it has arrived. One already under way is not asked again.
    m_repeatWaiting = true;
    // When a capture outlasts the interval, later ticks merely set the flag again, so its one
    // picture gives one save.
    if (!m_session.isCapturing())
        m_session.requestCapture();
}

void RecordActions::saveRepeated() {
    const QString path = m_pictures.quickSave();
    // Counted after quickSave has returned, so a save that throws is not counted.
    ++m_repeatCount;
    showStatus(QStringLiteral("Saved %1 (%2 so far, one every %3 s)")
                   .arg(QDir::toNativeSeparators(path))
                   .arg(m_repeatCount)
                   .arg(m_repeatSeconds));
}

void RecordActions::takeFrame(const QImage& screen) {
    const qint64 now = m_clock.elapsed();
    // The buffer is fed during a recording too, so the last seconds can be saved without stopping
    // it.
    m_recent.add(screen, now);
    if (!m_writer)
        return;
    try {
        // Times in the file count from the start of the recording: a frame at 65250 ms in one
        // started at 60000 goes in at 5250.
        m_writer->addFrame(screen, now - m_recordingStart);
    } catch (const PanelError&) {
        // What was recorded until the disk filled (or the screen changed size) is kept.
        finishRecording();
        throw;
    }
    if (m_writer->full()) {
        // Must come before the message below, which extends the status text that finishRecording
        // has just shown.
        finishRecording();
        showStatus(
            m_window->statusBar()->currentMessage() +
            QStringLiteral(" (WebP holds a recording in memory and stops at its limit; GIF records on)"));
    }
}

// The folder is made if it is not there yet; an existing one is fine. Failure throws before a
// writer exists.
QString RecordActions::newPath() const {
    const QString folder = m_pictures.folder().isEmpty() ? defaultPictureFolder() : m_pictures.folder();
    if (!QDir().mkpath(folder))
        throw PanelError(
            QStringLiteral("Cannot create the folder \"%1\"").arg(QDir::toNativeSeparators(folder)));
    return nextFreePath(folder, defaultSaveName(QDateTime::currentDateTime()), animationSuffix(m_format));
}

void RecordActions::toggleRecording() {
    if (m_writer)
        finishRecording();
    else
        startRecording();
}

void RecordActions::startRecording() {
    const QSignalBlocker quiet(m_recordButton);
    // The click has already pressed the button in. It is released first, so that leaving early,
    // without Live or because newPath throws, does not show a recording that never began.
    if (m_recordButton)
        m_recordButton->setChecked(false);
    if (!m_session.isLive()) {
        showStatus(QStringLiteral("Recording follows the live screen: press \"Live\" (F6) first."));
        return;
    }
    m_writer = createAnimationWriter(m_format, newPath());
    m_recordingStart = m_clock.elapsed();
    // Where livePushes holds, the screen as it stands becomes the frame at time 0, without waiting
    // for the feed.
    if (m_session.livePushes())
        m_writer->addFrame(m_session.live().screen(), 0);
    if (m_recordButton)
        m_recordButton->setChecked(true);
    showStatus(QStringLiteral("Recording into %1; F7 stops").arg(QDir::toNativeSeparators(m_writer->path())));
}

void RecordActions::finishRecording() {
    // Taken out of the member before anything can fail: isRecording is false from here on, and a
    // second call finds nothing to finish.
    std::unique_ptr<AnimationWriter> writer = std::move(m_writer);
    if (m_recordButton) {
        const QSignalBlocker quiet(m_recordButton);
        m_recordButton->setChecked(false);
    }
    if (!writer)
        return;
    // Measured up to now, not to the last frame, so a screen that stood still at the end counts.
    // From 60000 to 72400 gives 12400 ms, shown as 12.4 s.
    const qint64 length = m_clock.elapsed() - m_recordingStart;
    writer->finish(length);
    const QLocale locale;
    showStatus(QStringLiteral("Recorded %1 s into %2%3")
                   .arg(locale.toString(length / 1000.0, 'f', 1), QDir::toNativeSeparators(writer->path()),
                        writer->approximated() ? approximatedNote : QString()));
}

QString RecordActions::saveRecent() {
    if (m_recent.isEmpty()) {
        showStatus(QStringLiteral("Nothing kept yet: the last seconds are kept while \"Live\" runs."));
        return {};
    }
    // A separate writer, so a recording under way in m_writer goes on undisturbed.
    const auto writer = createAnimationWriter(m_format, newPath());
    const qint64 now = m_liveEndedAt >= 0 ? m_liveEndedAt : m_clock.elapsed();
    const qint64 length =
        m_recent.replay(now, [&](const QImage& frame, qint64 at) { writer->addFrame(frame, at); });
    writer->finish(length);
    const QLocale locale;
    showStatus(QStringLiteral("Saved the last %1 s into %2%3")
                   .arg(locale.toString(length / 1000.0, 'f', 1), QDir::toNativeSeparators(writer->path()),
                        writer->approximated() ? approximatedNote : QString()));
    return writer->path();
}

void RecordActions::showStatus(const QString& text) {
    m_window->statusBar()->showMessage(text);
}
