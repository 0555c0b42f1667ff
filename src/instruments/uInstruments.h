#pragma once
// The instrument kinds in one table: class name for the ribbon menus, project-file section, the
// factory and the section declaration. Also small helpers the kinds share.

#include <functional>
#include <vector>

class QFont;
class QWidget;
class TFLSet;
class TNKElement;
class TNKElementData;
class QString;
struct TSettingXY;

struct TInstrumentKind {
    const char *ClassName;                      // "TNKNumericDisp"
    const char *SectionName;                    // "NKNUMERICDISP"
    std::function<TNKElement *()> Create;       // a new instance on the current sheet
    std::function<void()> RegisterSection;      // declares the project-file section
    std::function<void()> InitListing;          // builds or re-captions the property listing
};

// In the order the sections are registered at start-up.
const std::vector<TInstrumentKind> &InstrumentKinds();

// Declares every instrument section. Once per registry (start-up, or a test's TFLRegistryScope);
// a second call in the same registry adds nothing.
void RegisterInstrumentSections();

// Builds the property listings of every kind (start-up), or re-captions them (language change).
// The property form must exist.
void InitInstrumentListings();

// Captions the instrument listings share.
namespace EECaption {
QString Name();
QString Show();
QString Unit();
QString Font();
QString BackColor();
QString FrameColor();
QString FrameWidth();
} // namespace EECaption

// The "Position" (X, Y) and "Abmaße" (width, height) rows of every instrument.
void AddBoundsRows(const TSettingXY &position, const TSettingXY &size);

// A new instrument of the named class on the current sheet; nullptr for an unknown name.
TNKElement *CreateInstrument(const char *className);

// The section template for an instrument's FileSet: the registered set of that name, or nullptr
// when none is registered (a test registry ended, or sections were never declared).
TFLSet *RegisteredSection(const char *sectionName);

// The send rule of the output instruments: builds "#" + OutputChannel + type + payload + ";" and
// hands it to the router. Returns the animation kind: 2 when the router is not connected, 3 when
// the output channel did not compile or the payload is not valid, else 1 if the frame was
// delivered and 2 if not. The payload goes out exactly as given.
int SendOutputFrame(const TNKElementData &instrument, char type, const QString &payload,
                    bool payloadValid = true);

// Font and text colour of an instrument's text widget; clDefault keeps the palette's colour.
void ApplyTextFont(QWidget *widget, const QFont &font, int color);
