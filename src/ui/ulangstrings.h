/*
 * Holds help texts as compile-time C strings. Each text is split into adjacent literals that the
 * compiler joins into one. An embedded \n starts a new line in the shown text, while the escaped
 * \\n in the console text shows the two characters themselves as part of the example.
 */
#pragma once
// Built-in (German) texts of the main window that are longer than a caption.

inline constexpr const char *HelpConsGerman =
    "Wenn aktiviert, zeigt die Konsole alle Werte und Zeichenketten an, die über Kanal 0 "
    "eingehen. Kanal 0 ist reserviert für die Konsole. Zeilenumbrüche werden mit \"\\n\" "
    "erzeugt.\nBsp: \"#0F12,3;\" (=\"12,3\") oder \"#0SEins\\n;\" (=\"Eins\" mit Umbruch).";
// Help for the terminal view; its closing sentence explains the 'x' mark beside a listed frame.
inline constexpr const char *HelpTermGerman =
    "Wenn aktiviert, zeigt das Terminal alle eingehenden Zeichen der in "
    "\"Terminalschnittstelle\" ausgewählten Schnittstelle an. Gültige Befehle dieser "
    "Schnittstelle werden im rechten Fenster aufgelistet.\nDas 'x' zeigt an, dass der Befehl an "
    "ein Instrument weitergeleitet wurde.";
// Help for the interface settings; the channel range it calls unfilterable must match what the
// filter code does.
inline constexpr const char *HelpInterfGerman =
    "Es können mehrere Schnittstellen eingerichtet werden. Bei aktiviertem Kanalfilter werden "
    "nur Befehle mit Kanälen innerhalb der angegebenen Bereiche entgegengenommen (Eingang) und "
    "gesendet (Ausgang). Kanal #0 bis #49 sind Broadcast-Kanäle (nicht filterbar).";
