// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serve/sharepage.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

// Assembles the viewer page once, in the constructor, from three files compiled into the program.
// The style and script are set into the HTML, and their hashes go into the policy, so both must
// come from the same bytes. A missing file ends the program through qFatal().
QByteArray resource(const char* name) {
    QFile file(QStringLiteral(":/serve/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The viewer page's %s is missing from the resources", name);
    return file.readAll();
}

QByteArray sourceHash(const QByteArray& text) {
    return "'sha256-" + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toBase64() + "'";
}

} // namespace

SharePage::SharePage() {
    const QByteArray style = resource("page.css");
    const QByteArray script = resource("page.js");
    m_html = resource("page.html");
    // The empty tag pair must stand in page.html exactly like this: replace() changes nothing when
    // it finds no match, and the page would then come without its style. The same holds for the
    // script.
    m_html.replace("<style></style>", "<style>" + style + "</style>");
    m_html.replace("<script></script>", "<script>" + script + "</script>");
    // The hashes admit just the inlined style and script. The page may connect back to its own
    // server, and may show images it holds as blob or data URLs.
    m_policy = "default-src 'none'; script-src " + sourceHash(script) + "; style-src " + sourceHash(style) +
               "; connect-src 'self'; img-src 'self' blob: data:; base-uri 'none'; form-action 'none'; "
               "frame-ancestors 'none'";
}
