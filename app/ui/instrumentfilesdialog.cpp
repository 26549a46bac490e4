// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/instrumentfilesdialog.h"

#include "app/picturefiles.h"
#include "app/safefile.h"
#include "app/ui/errorguard.h"
#include "app/ui/failuretext.h"
#include "capture/capturesession.h"
#include "decode/screenshotfile.h"
#include "decode/types.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Shows the files on an instrument's card and carries out what the user asks for through one queue
// of jobs. Buttons and selection changes add jobs; runNext() starts one at a time, and the card
// session's signals report its end, clear m_running and start the next. Bytes that arrive are kept
// in m_fetched until the card is listed again, so a file already seen is opened or saved without
// another transfer. The widgets must exist before the session's signals are connected, because the
// handlers write to them.
const QSize thumbnailSize(240, 160);

// Each lookup, insertion and removal in m_fetched goes through this, so "vna_1.bmp" and
// "VNA_1.BMP" are one entry. A name used without it would miss the stored bytes.
QString key(const QString& name) {
    return name.toUpper();
}

} // namespace

// updateButtons() reads the list and the buttons, so buildLayout() has to come first. Nothing is
// asked of the card here: the list stays empty until refresh() is called.
InstrumentFilesDialog::InstrumentFilesDialog(CaptureSession& session, QWidget* parent)
    : QDialog(parent), m_session(session), m_card(session) {
    setObjectName(QStringLiteral("instrumentFilesDialog"));
    setWindowTitle(QStringLiteral("Instrument files"));
    buildLayout();
    connectSession();
    updateButtons();
}

// The queue is emptied before the cancel, so a handler that runs during it and calls runNext()
// finds nothing to start.
InstrumentFilesDialog::~InstrumentFilesDialog() {
    m_jobs.clear();
    m_card.cancel();
}

void InstrumentFilesDialog::buildLayout() {
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("fileList"));
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Saved")});
    m_list->setRootIsDecorated(false);
    // Several files can be selected for saving and deleting; opening and the thumbnail need
    // exactly one and check for that themselves.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(false);
    m_list->setMinimumWidth(440);
    m_thumbnail = new QLabel(QStringLiteral("No picture fetched"), this);
    m_thumbnail->setObjectName(QStringLiteral("thumbnail"));
    m_thumbnail->setFixedSize(thumbnailSize);
    m_thumbnail->setAlignment(Qt::AlignCenter);
    m_thumbnail->setFrameStyle(QFrame::Box | QFrame::Plain);

    const auto button = [this](const char* name, const QString& caption, const QString& tip) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        b->setAutoDefault(false);
        return b;
    };
    m_refreshButton =
        button("refreshButton", QStringLiteral("Refresh"), QStringLiteral("List the card again"));
    m_openButton = button("openButton", QStringLiteral("Open as picture"),
                          QStringLiteral("Take the selected screenshot as the picture to mark up"));
    m_saveButton = button("saveButton", QStringLiteral("Save..."),
                          QStringLiteral("Save the selected files into a folder under their own names"));
    m_saveAllButton = button("saveAllButton", QStringLiteral("Save all..."),
                             QStringLiteral("Save every file on the card into a folder"));
    m_deleteButton = button("deleteButton", QStringLiteral("Delete..."),
                            QStringLiteral("Delete the selected files from the card"));
    m_cancelButton = button("cancelButton", QStringLiteral("Cancel"), QStringLiteral("Stop the transfer"));
    // Needs no member, since it is never enabled or disabled later; the dialog owns it as its
    // parent.
    auto* closeButton = button("closeButton", QStringLiteral("Close"), QString());
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* side = new QVBoxLayout;
    side->addWidget(m_thumbnail);
    for (QPushButton* b : {m_refreshButton, m_openButton, m_saveButton, m_saveAllButton, m_deleteButton})
        side->addWidget(b);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_progress, 1);
    bottom->addWidget(m_cancelButton);
    bottom->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(m_status);
    layout->addLayout(bottom);

    // The folder dialog and the question are made once and reused, so the folder dialog is pointed
    // at its folder, and the question given its text, before each showing.
    m_folderDialog = new QFileDialog(this, QStringLiteral("Save the files into"));
    m_folderDialog->setObjectName(QStringLiteral("folderDialog"));
    m_folderDialog->setFileMode(QFileDialog::Directory);
    m_folderDialog->setOption(QFileDialog::ShowDirsOnly, true);
    m_folderDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    m_deleteQuestion = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete from the instrument"),
                                       QString(), QMessageBox::Yes | QMessageBox::Cancel, this);
    m_deleteQuestion->setObjectName(QStringLiteral("deleteQuestion"));
    // Enter on the question must not delete anything.
    m_deleteQuestion->setDefaultButton(QMessageBox::Cancel);

    connectGuarded(m_refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    connectGuarded(m_openButton, &QPushButton::clicked, this, [this] { openSelected(); });
    connectGuarded(m_saveButton, &QPushButton::clicked, this, [this] { save(selectedNames()); });
    connectGuarded(m_saveAllButton, &QPushButton::clicked, this, [this] { save(allNames()); });
    connectGuarded(m_deleteButton, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connectGuarded(m_cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connectGuarded(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    // A double-click gets past the button's disabled state, so openSelected() checks the selection
    // again itself.
    connectGuarded(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { openSelected(); });
}

// The handlers that end a job reset m_running before they call runNext(), whose loop does nothing
// while a job is marked as running.
void InstrumentFilesDialog::connectSession() {
    connectGuarded(&m_card, &CardSession::listed, this, [this](const QVector<CardFile>& files) {
        m_running.reset();
        showFiles(files);
        runNext();
    });
    connectGuarded(&m_card, &CardSession::fileRead, this,
                   [this](const QString& name, const QByteArray& bytes) { fileArrived(name, bytes); });
    connectGuarded(&m_card, &CardSession::removed, this, [this](const QString& name) {
        m_running.reset();
        // Forgets the bytes too, so that a later file of the same name is fetched afresh.
        m_fetched.remove(key(name));
        // MatchFixedString ignores letter case by default, in line with key().
        for (QTreeWidgetItem* item : m_list->findItems(name, Qt::MatchFixedString))
            delete item;
        setStatus(QStringLiteral("Deleted %1 from the card.").arg(name));
        runNext();
    });
    connectGuarded(&m_card, &CardSession::progress, this, [this](qint64 received, qint64 total) {
        // The total can be 0, which must not be divided by. The product is formed in 64 bits and
        // only the percentage is narrowed: 38400 of 153600 bytes gives 25.
        m_progress->setValue(total > 0 ? int(received * 100 / total) : 0);
        // While a cancel is under way bytes still come in; the status line then keeps saying that
        // the transfer is stopping.
        if (m_running && !m_card.isCancelling())
            setStatus(QStringLiteral("Fetching %1: %2 of %3 bytes")
                          .arg(m_running->name, QLocale().toString(received), QLocale().toString(total)));
    });
    connectGuarded(&m_card, &CardSession::failed, this, [this](const CardFailure& failure) {
        // A missing file concerns only its own job: with A, B and C queued and B gone, C is still
        // fetched. Any other reason empties the queue.
        const bool stop = failure.reason != CardFailure::Reason::NoFile;
        m_running.reset();
        if (stop)
            m_jobs.clear(); // the card, the link or the instrument is the trouble: the rest would fail too
        m_progress->setValue(0);
        showFailure(failure);
        runNext();
    });
    // m_running is held until this signal, not just until cancel() returns, so no new command goes
    // out while the rest of the file is still arriving.
    connectGuarded(&m_card, &CardSession::cancelled, this, [this] {
        m_running.reset();
        m_progress->setValue(0);
        setStatus(QStringLiteral("Cancelled; nothing was saved."));
        updateButtons();
    });
}

// Callers test this last, after the selection, because it has a side effect: a request that is
// refused for its selection must not end Live.
bool InstrumentFilesDialog::readyForCommand() {
    if (!m_session.isOpen()) {
        showFailure({CardFailure::Reason::PortNotOpen});
        return false;
    }
    // Like "Get screenshot", the card needs the link: Live ends.
    m_session.stopLive();
    return true;
}

// One waiting listing is enough, as it will show whatever the jobs before it did. A listing
// already running is not in m_jobs, so a refresh during it queues one more.
void InstrumentFilesDialog::refresh() {
    if (!readyForCommand())
        return;
    // Behind what is queued: a "Save all..." under way is not dropped.
    for (const Job& job : m_jobs)
        if (job.purpose == Purpose::List)
            return;
    enqueue({Purpose::List, QString(), QString()});
}

void InstrumentFilesDialog::showFiles(const QVector<CardFile>& files) {
    m_list->clear();
    // A name may stand for other contents after a new listing, so the stored bytes are dropped
    // along with the rows.
    m_fetched.clear();
    m_thumbnail->setText(QStringLiteral("No picture fetched"));
    const QLocale locale;
    for (const CardFile& f : files) {
        const QDateTime saved = CardFiles::savedAt(f.name);
        auto* item = new QTreeWidgetItem(
            m_list, {f.name, locale.toString(f.size),
                     saved.isValid() ? saved.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString()});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    setStatus(files.isEmpty() ? QStringLiteral("The card holds no files.")
                              : QStringLiteral("%1 files on the card.").arg(files.size()));
    // Making the first screenshot current also selects it, and selectionChanged() then asks for
    // its thumbnail.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (CardFiles::isScreenshot(m_list->topLevelItem(i)->text(0))) {
            m_list->setCurrentItem(m_list->topLevelItem(i));
            break;
        }
    }
    // Still needed when no row was selected above: "Save all..." depends on the number of rows.
    updateButtons();
}

// Walks the rows rather than the selection, so the names come in list order, whatever order they
// were clicked in.
QStringList InstrumentFilesDialog::selectedNames() const {
    QStringList names;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected())
            names << m_list->topLevelItem(i)->text(0);
    return names;
}

QStringList InstrumentFilesDialog::allNames() const {
    QStringList names;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        names << m_list->topLevelItem(i)->text(0);
    return names;
}

// One screenshot is shown from m_fetched or queued for fetching; any other selection only changes
// the label. Setting a text also removes the former picture from it.
void InstrumentFilesDialog::selectionChanged() {
    updateButtons();
    const QStringList names = selectedNames();
    if (names.size() != 1 || !CardFiles::isScreenshot(names.first())) {
        m_thumbnail->setText(names.size() == 1 ? QStringLiteral("Not a picture") : QString());
        return;
    }
    if (m_fetched.contains(key(names.first()))) {
        showThumbnail(names.first());
        return;
    }
    // showFailure() compares the label with this very text to see whether a thumbnail is awaited,
    // so the two must stay the same.
    m_thumbnail->setText(QStringLiteral("Fetching..."));
    // Only the newest selection is worth a fetch for its look.
    m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(),
                                [](const Job& j) { return j.purpose == Purpose::Thumbnail; }),
                 m_jobs.end());
    // The port is tested directly, not with readyForCommand(), so browsing the list with the port
    // closed brings up no failure.
    if (m_session.isOpen())
        enqueue({Purpose::Thumbnail, names.first(), QString()});
}

void InstrumentFilesDialog::openSelected() {
    const QStringList names = selectedNames();
    if (names.size() != 1 || !CardFiles::isScreenshot(names.first()) || !readyForCommand())
        return;
    enqueue({Purpose::Open, names.first(), QString()});
}

void InstrumentFilesDialog::save(const QStringList& names) {
    if (names.isEmpty() || !readyForCommand())
        return;
    m_folderDialog->setDirectory(m_folder.isEmpty() ? defaultPictureFolder() : m_folder);
    if (m_folderDialog->exec() != QDialog::Accepted || m_folderDialog->selectedFiles().isEmpty())
        return;
    m_folder = m_folderDialog->selectedFiles().constFirst();
    m_saved.clear();
    // Each job carries its folder, so choosing another one later does not redirect those already
    // queued. With A fetched before and B and C not, A is written inside the first enqueue(), B
    // starts and C waits.
    for (const QString& name : names)
        enqueue({Purpose::Save, name, m_folder});
}

void InstrumentFilesDialog::deleteSelected() {
    const QStringList names = selectedNames();
    if (names.isEmpty() || !readyForCommand())
        return;
    // The count goes in before the names, so a percent sign in a file name cannot be taken for a
    // marker.
    m_deleteQuestion->setText(
        names.size() == 1
            ? QStringLiteral("Delete %1 from the instrument's SD card? This cannot be undone.")
                  .arg(names.first())
            : QStringLiteral(
                  "Delete these %1 files from the instrument's SD card? This cannot be undone.\n%2")
                  .arg(names.size())
                  .arg(names.join(u'\n')));
    if (m_deleteQuestion->exec() != QMessageBox::Yes)
        return;
    // Uses the names taken before the question was shown, so exactly the files it listed are
    // deleted even if the selection has changed since.
    for (const QString& name : names)
        enqueue({Purpose::Delete, name, QString()});
}

// The queue goes first, so the end of the running job starts nothing else. The session may still
// be cancelling when its cancel() returns; the cancelled signal reports the end.
void InstrumentFilesDialog::cancel() {
    m_jobs.clear();
    if (m_card.isBusy()) {
        m_card.cancel();
        if (m_card.isCancelling())
            setStatus(QStringLiteral("Stopping: the instrument sends the rest of the file first..."));
    }
    updateButtons();
}

void InstrumentFilesDialog::enqueue(const Job& job) {
    m_jobs.push_back(job);
    if (!m_running)
        runNext();
    updateButtons();
}

// Loops because a job served from m_fetched ends right here, without a signal to start the next.
// Listing, deleting and reading set m_running, which ends the loop until their signal comes.
void InstrumentFilesDialog::runNext() {
    while (!m_running && !m_jobs.empty()) {
        // A copy, since pop_front() destroys the element.
        const Job job = m_jobs.front();
        m_jobs.pop_front();
        if (job.purpose == Purpose::List) {
            m_running = job;
            setStatus(QStringLiteral("Listing the card..."));
            m_card.list();
        } else if (job.purpose == Purpose::Delete) {
            m_running = job;
            m_card.remove(job.name);
        } else if (const auto done = m_fetched.constFind(key(job.name)); done != m_fetched.cend()) {
            guarded(this, [&] { finishJob(job, *done); }); // a failed save must not stop the queue
        } else {
            // Marked as running, with its status set, before the read begins: a signal sent from
            // within the call then finds the job, and its message is not overwritten.
            m_running = job;
            m_progress->setValue(0);
            setStatus(QStringLiteral("Fetching %1...").arg(job.name));
            m_card.read(job.name);
        }
    }
    updateButtons();
}

// Needs m_running to be set, as it is dereferenced unchecked. The job is copied before the reset
// because finishJob() still needs its purpose and folder.
void InstrumentFilesDialog::fileArrived(const QString& name, const QByteArray& bytes) {
    const Job job = *m_running;
    m_running.reset();
    m_fetched.insert(key(name), bytes);
    m_progress->setValue(100);
    setStatus(QStringLiteral("Fetched %1 (%2 bytes).").arg(name, QLocale().toString(bytes.size())));
    // The selection may have moved on during the transfer; the bytes are kept, but the thumbnail
    // changes only if this file is still the one selected.
    const QStringList selected = selectedNames();
    if (selected.size() == 1 && key(selected.first()) == key(name))
        showThumbnail(name);
    guarded(this, [&] { finishJob(job, bytes); });
    runNext();
}

// Does what is left once the bytes are at hand. A thumbnail needs nothing more, as fileArrived()
// or selectionChanged() shows it; listing and deleting are handled in runNext() and have no bytes.
void InstrumentFilesDialog::finishJob(const Job& job, const QByteArray& bytes) {
    switch (job.purpose) {
    case Purpose::Thumbnail:
    case Purpose::List:
    case Purpose::Delete:
        return;
    case Purpose::Open: {
        QString why;
        const QImage image = ScreenshotFile::decode(bytes, &why);
        // Thrown so that both callers, which wrap this in guarded(), can go on with the queue.
        if (image.isNull())
            throw PanelError(QStringLiteral("Cannot open %1: %2").arg(job.name, why));
        emit openPicture(image, job.name);
        setStatus(QStringLiteral("Opened %1 as the picture.").arg(job.name));
        return;
    }
    case Purpose::Save:
        writeInto(job.folder, job.name, bytes);
        return;
    }
}

void InstrumentFilesDialog::writeInto(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QDir dir(folder);
    QString path = dir.absoluteFilePath(name);
    // A file of the same name that holds something else is the user's: it stays.
    if (QFileInfo::exists(path)) {
        // Sizes are compared first, so a file of another length is not read. One that cannot be
        // opened counts as different.
        QFile existing(path);
        if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() &&
            existing.readAll() == bytes) {
            m_saved << path;
        } else {
            // Only the last suffix is split off: "a.b.bmp" gives "a.b" and "bmp".
            const QFileInfo info(name);
            path = nextFreePath(folder, info.completeBaseName(), info.suffix());
        }
    }
    // A path already in m_saved holds these very bytes, so it is not written again but still
    // counts as saved. A new path is added only after the write has returned.
    if (!m_saved.contains(path)) {
        writeFileSafely(path, bytes);
        m_saved << path;
    }
    setStatus(m_saved.size() == 1 ? QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(path))
                                  : QStringLiteral("Saved %1 files into %2")
                                        .arg(m_saved.size())
                                        .arg(QDir::toNativeSeparators(folder)));
}

void InstrumentFilesDialog::showThumbnail(const QString& name) {
    QString why;
    const QImage image = ScreenshotFile::decode(m_fetched.value(key(name)), &why);
    if (image.isNull()) {
        m_thumbnail->setText(why);
        return;
    }
    // Four pixels less each way leave room for the frame: within 236 x 156, a 480 x 320 picture is
    // limited by its height and becomes 234 x 156.
    m_thumbnail->setPixmap(QPixmap::fromImage(
        image.scaled(thumbnailSize - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void InstrumentFilesDialog::showFailure(const CardFailure& failure) {
    setStatus(windowCardFailureText(failure));
    if (m_thumbnail->text() == QLatin1String("Fetching..."))
        m_thumbnail->setText(QString());
}

void InstrumentFilesDialog::setStatus(const QString& text) {
    m_status->setText(text);
}

void InstrumentFilesDialog::updateButtons() {
    const QStringList names = selectedNames();
    // Only Cancel depends on this; the other buttons stay usable during a transfer because their
    // jobs queue up.
    const bool busy = m_running.has_value() || !m_jobs.empty();
    m_openButton->setEnabled(names.size() == 1 && CardFiles::isScreenshot(names.first()));
    m_saveButton->setEnabled(!names.isEmpty());
    m_saveAllButton->setEnabled(m_list->topLevelItemCount() > 0);
    m_deleteButton->setEnabled(!names.isEmpty());
    m_cancelButton->setEnabled(busy && !m_card.isCancelling());
}
