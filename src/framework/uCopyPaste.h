#pragma once
// The copy buffer for instruments: copying puts the identifier of one live instrument on the
// system clipboard under a private format; pasting reads it back and, if that instrument still
// exists, duplicates it onto the current sheet. A paste therefore copies the instrument as it is
// at the moment of pasting.

#include <QByteArray>
#include <QString>

class TNKElement;

class TCopyPaste {
public:
    static constexpr const char *FormatName = "CF_NKELEMENT";

    // Replaces the clipboard's content with the instrument's 4-byte identifier.
    static void Copy(const TNKElement &instrument);
    // The identifier on the clipboard; false when there is none of this format or too few bytes.
    static bool Paste(quint32 &id);
    // The paste command: duplicates the referenced instrument if it still lies on a sheet;
    // the new instrument, or nullptr when nothing was pasted.
    static TNKElement *PasteCommand();
};
