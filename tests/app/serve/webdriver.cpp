// SPDX-License-Identifier: GPL-3.0-or-later
#include "webdriver.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QTime>
#include <QTimer>

namespace {
// Starts chromedriver on a free local port, opens one headless browser session and turns page
// actions into HTTP requests to it. A successful start() has to come first, because it fills in
// the base address and the session id that the later requests are built from. All requests pass
// through call(), which sends JSON, waits in a local event loop and hands back the "value" member
// of the answer. The destructor ends the session before it stops the driver process. The limit
// here is how long call() waits for one answer.
constexpr int callTimeoutMs = 30000;
// The W3C protocol's member name for an element reference, used both in the answer to a lookup and
// when the element is sent back as a pointer origin.
const QString elementKey = QStringLiteral("element-6066-11e4-a52e-4f735466cecf");
} // namespace

WebDriver::WebDriver() = default;

WebDriver::~WebDriver() {
    // The session is deleted while chromedriver still answers, so that it can close the browser.
    // An empty id means there is no session to end.
    if (!m_session.isEmpty())
        call("DELETE", QStringLiteral("/session/") + m_session);
    if (m_driver.state() != QProcess::NotRunning) {
        m_driver.terminate();
        if (!m_driver.waitForFinished(5000))
            m_driver.kill();
        m_driver.waitForFinished(2000);
    }
}

bool WebDriver::start() {
    const QString driver = QStandardPaths::findExecutable(QStringLiteral("chromedriver"));
    const QString browser = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (driver.isEmpty() || browser.isEmpty()) {
        m_error = QStringLiteral("chromium and chromedriver are needed (tools/deps.sh installs them)");
        return false;
    }
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The probe closes before the driver starts, or the
    // driver could not bind the same number.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    m_driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_driver.start(driver, {QStringLiteral("--port=%1").arg(port), QStringLiteral("--silent")});
    if (!m_driver.waitForStarted(10000)) {
        m_error = QStringLiteral("chromedriver did not start: ") + m_driver.errorString();
        return false;
    }
    m_base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // Until the driver listens, call() gives an undefined value, which toObject() and toBool()
    // turn into "not ready". When connections are refused at once, 100 rounds of 100 ms wait about
    // 10 s. Running out of rounds is not reported here; the session request below decides.
    for (int i = 0; i < 100 && !call("GET", QStringLiteral("/status")).toObject().value("ready").toBool();
         ++i)
        QThread::msleep(100);
    const QJsonArray args{QStringLiteral("--headless"),
                          QStringLiteral("--no-sandbox"),
                          QStringLiteral("--disable-gpu"),
                          QStringLiteral("--disable-quic"),
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"),
                          QStringLiteral("--disable-sync"),
                          QStringLiteral("--disable-dev-shm-usage"),
                          QStringLiteral("--window-size=1024,768"),
                          QStringLiteral("--user-data-dir=") + m_profile.path()};
    const QJsonObject chrome{{QStringLiteral("binary"), browser}, {QStringLiteral("args"), args}};
    const QJsonObject caps{
        {QStringLiteral("alwaysMatch"), QJsonObject{{QStringLiteral("browserName"), QStringLiteral("chrome")},
                                                    {QStringLiteral("goog:chromeOptions"), chrome}}}};
    const QJsonValue session =
        call("POST", QStringLiteral("/session"), {{QStringLiteral("capabilities"), caps}});
    m_session = session.toObject().value("sessionId").toString();
    // A refused session carries the driver's own explanation in the same "value" object, so that
    // object goes into the error text.
    if (m_session.isEmpty()) {
        m_error = QStringLiteral("no browser session: ") +
                  QJsonDocument(session.toObject()).toJson(QJsonDocument::Compact);
        return false;
    }
    return true;
}

// A refused connection, a timeout and an answer that is not a JSON object all come back as an
// undefined value, so callers see empty strings and objects instead of an error. The body is sent
// with POST only.
QJsonValue WebDriver::call(const QByteArray& method, const QString& path, const QJsonObject& body) {
    QNetworkRequest request(QUrl(m_base + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray data =
        method == "POST" ? QJsonDocument(body).toJson(QJsonDocument::Compact) : QByteArray();
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, data);
    // The local loop keeps this thread's other events running during the wait. Whichever comes
    // first, the answer or the timer, ends it.
    QEventLoop loop;
    QTimer::singleShot(callTimeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    if (qEnvironmentVariableIsSet("WEBDRIVER_TRACE"))
        qDebug() << QTime::currentTime().toString("hh:mm:ss.zzz") << method << path
                 << QJsonDocument(answer).toJson(QJsonDocument::Compact).left(300);
    // Ends a request that ran into the timeout. It comes after readAll(), since aborting closes
    // the reply.
    reply->abort();
    reply->deleteLater();
    return answer.value(QStringLiteral("value"));
}

void WebDriver::open(const QString& url) {
    call("POST", QStringLiteral("/session/%1/url").arg(m_session), {{QStringLiteral("url"), url}});
}

QJsonValue WebDriver::run(const QString& script, const QJsonArray& args) {
    return call("POST", QStringLiteral("/session/%1/execute/sync").arg(m_session),
                {{QStringLiteral("script"), script}, {QStringLiteral("args"), args}});
}

// Press, pause and release travel as one action sequence, so the hold time is kept by the driver
// and not by separate requests. holdMs has to stay well below the limit in call().
void WebDriver::click(const QString& cssSelector, double x, double y, int holdMs, int button) {
    const QJsonValue element = call(
        "POST", QStringLiteral("/session/%1/element").arg(m_session),
        {{QStringLiteral("using"), QStringLiteral("css selector")}, {QStringLiteral("value"), cssSelector}});
    const QJsonArray box =
        run(QStringLiteral("const r = document.querySelector(arguments[0]).getBoundingClientRect(); return "
                           "[r.width, r.height];"),
            {cssSelector})
            .toArray();
    // Pointer offsets are counted from the element's centre.
    const QJsonObject origin{{elementKey, element.toObject().value(elementKey)}};
    // With an element 200 pixels wide, x = 30 becomes 30 - 100 = -70, left of the centre. int()
    // cuts fractions towards zero, so -30.5 becomes -30.
    const QJsonArray steps{QJsonObject{{"type", "pointerMove"},
                                       {"origin", origin},
                                       {"x", int(x - box[0].toDouble() / 2)},
                                       {"y", int(y - box[1].toDouble() / 2)},
                                       {"duration", 0}},
                           QJsonObject{{"type", "pointerDown"}, {"button", button}},
                           QJsonObject{{"type", "pause"}, {"duration", holdMs}},
                           QJsonObject{{"type", "pointerUp"}, {"button", button}}};
    const QJsonObject pointer{{"type", "pointer"},
                              {"id", "mouse"},
                              {"parameters", QJsonObject{{"pointerType", "mouse"}}},
                              {"actions", steps}};
    call("POST", QStringLiteral("/session/%1/actions").arg(m_session), {{"actions", QJsonArray{pointer}}});
}

// The new tab does not become the current one; pass the returned handle to switchTo() before
// opening a page in it.
QString WebDriver::newTab() {
    return call("POST", QStringLiteral("/session/%1/window/new").arg(m_session), {{"type", "tab"}})
        .toObject()
        .value("handle")
        .toString();
}

void WebDriver::switchTo(const QString& handle) {
    call("POST", QStringLiteral("/session/%1/window").arg(m_session), {{"handle", handle}});
}

QString WebDriver::currentTab() {
    return call("GET", QStringLiteral("/session/%1/window").arg(m_session)).toString();
}
