/*
 * Moves an instrument's identifier through the system clipboard. Copy writes it as four
 * little-endian bytes under a private format, and Paste reads it back. PasteCommand then looks it
 * up among the live instruments and duplicates it.
 */
#include "uCopyPaste.h"

#include "uNKControls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QtEndian>

namespace {
Q_LOGGING_CATEGORY(lcCopyPaste, "norvak.copypaste", QtWarningMsg)

QString Format() { return QString::fromLatin1(TCopyPaste::FormatName); }
} // namespace

void TCopyPaste::Copy(const TNKElement &instrument)
{
    // The identifier names an instrument of this running instance only; it carries no settings.
    QByteArray data(4, '\0');
    // A fixed little-endian byte order lets Paste's qFromLittleEndian read back the same number.
    qToLittleEndian<quint32>(instrument.Id(), data.data());
    // setMimeData hands the QMimeData to the clipboard, which owns it from then on.
    auto *mime = new QMimeData;
    mime->setData(Format(), data);
    QGuiApplication::clipboard()->setMimeData(mime);
    qCDebug(lcCopyPaste) << "Copied";
}

bool TCopyPaste::Paste(quint32 &id)
{
    qCDebug(lcCopyPaste) << "Paste";
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(Format())) {
        qCDebug(lcCopyPaste) << "NOK";
        return false;
    }
    const QByteArray data = mime->data(Format());
    qCDebug(lcCopyPaste) << "OK" << "Stream:Size:" << data.size() << "Position:" << 0;
    // Only the first four bytes are read; longer data is accepted.
    if (data.size() < 4) {
        qCDebug(lcCopyPaste) << "Stream: No Data";
        return false;
    }
    id = qFromLittleEndian<quint32>(data.constData());
    return true;
}

TNKElement *TCopyPaste::PasteCommand()
{
    quint32 id = 0;
    if (!Paste(id))
        return nullptr;
    qCDebug(lcCopyPaste) << "Paste OK";
    // An instrument deleted after copying is gone from the registry: nothing happens.
    TNKElement *source = TNKElement::FromId(id);
    // An instrument that is registered but has no sheet is not duplicated.
    if (!source || !source->Home())
        return nullptr;
    return source->Duplicate();
}
