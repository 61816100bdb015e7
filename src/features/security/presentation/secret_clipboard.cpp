/*
 * Puts a secret on the system clipboard next to a marker format, then arms a one-shot timer to
 * clear it. The timer's callback carries a SHA-256 digest rather than the text and compares it
 * with what the clipboard holds by then, so anything else copied meanwhile stays.
 */
#include "features/security/presentation/secret_clipboard.h"

#include "design_system/support/timer_source.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMimeData>

namespace korvane {

namespace {

QByteArray secretDigest(const QString& text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

bool clipboardHoldsSecret(const QClipboard& clipboard, const QByteArray& digest)
{
    const QMimeData* data = clipboard.mimeData(QClipboard::Clipboard);
    return data && data->data(QLatin1String(SecretClipboard::passwordManagerHintFormat)) == QByteArrayLiteral("secret")
        && secretDigest(data->text()) == digest;
}

} // namespace

void SecretClipboard::copy(const QString& secret, TimerSource* timers)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    auto* data = new QMimeData;
    data->setText(secret);
    data->setData(QLatin1String(passwordManagerHintFormat), QByteArrayLiteral("secret"));
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    clipboard->setMimeData(data, QClipboard::Clipboard);

    // Lives with the clipboard, so the wipe happens even after the panel has gone.
    auto* wipe = new QObject(clipboard);
    const QByteArray digest = secretDigest(secret);
    TimerSource& source = timers ? *timers : TimerSource::system();
    // Each copy has its own timer: with A copied at 0 s and B at 30 s, the timer at 45 s finds B's
    // digest and leaves it, and the one at 75 s clears it.
    source.singleShot(clearAfterMs, wipe, [clipboard, wipe, digest] {
        if (clipboardHoldsSecret(*clipboard, digest))
            clipboard->clear(QClipboard::Clipboard);
        wipe->deleteLater();
    });
}

} // namespace korvane
