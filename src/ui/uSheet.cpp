#include "uSheet.h"

#include "uFileLoader.h"
#include "uQtColor.h"
#include "uResStrings.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {
std::vector<TSheet *> &SheetList()
{
    static std::vector<TSheet *> list;
    return list;
}
TSheet *gActive = nullptr;
} // namespace

TSheet::TSheet(QWidget *runSheet) : QWidget(runSheet)
{
    setVisible(false);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        PicWidth = screen->size().width();
        PicHeight = screen->size().height();
    }
    SheetList().push_back(this);
}

TSheet::~TSheet()
{
    ClearElements();
    auto &list = SheetList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (gActive == this)
        gActive = list.empty() ? nullptr : list.front();
    if (TNKElement::CurrentHome() == this)
        TNKElement::SetCurrentHome(gActive);
}

void TSheet::AddElement(TNKElement *element) { Elements.push_back(element); }

void TSheet::RemoveElement(TNKElement *element)
{
    Elements.erase(std::remove(Elements.begin(), Elements.end(), element), Elements.end());
}

void TSheet::ClearElements()
{
    while (!Elements.empty())
        delete Elements.back();   // takes itself off the list
}

void TSheet::SetEditMode(bool edit)
{
    FEditMode = edit;
    update();
}

void TSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(CurrentColor()));
}

const std::vector<TSheet *> &TSheet::Sheets() { return SheetList(); }

TSheet *TSheet::Active() { return gActive; }

void TSheet::SetActive(TSheet *sheet)
{
    gActive = sheet;
    TNKElement::SetCurrentHome(sheet);
}

int TSheet::SheetIndexOf(const TNKElement *element)
{
    const auto &list = SheetList();
    for (size_t i = 0; i < list.size(); ++i) {
        const auto &els = list[i]->Elements;
        if (std::find(els.begin(), els.end(), element) != els.end())
            return int(i);
    }
    return -1;
}

void TSheet::RegisterFileSection()
{
    TFLBuilder<TSheet>::Register(QStringLiteral("NKSHEET"),
                                 []() -> TSheet * {
                                     return SheetForNextSection ? SheetForNextSection() : nullptr;
                                 })
        .String(QStringLiteral("name"), &TSheet::Name)
        .String(QStringLiteral("picFile"), &TSheet::PicFile)
        .Enum(QStringLiteral("picMode"),
              {QStringLiteral("stretch"), QStringLiteral("fixWidth"), QStringLiteral("fixHeight"),
               QStringLiteral("orig")},
              &TSheet::PicMode)
        .Integer(QStringLiteral("picWidth"), &TSheet::PicWidth)
        .Integer(QStringLiteral("picHeight"), &TSheet::PicHeight)
        .Color(QStringLiteral("bckColor"), &TSheet::RunColor,
               [](TSheet &s, int c) {
                   s.RunColor = c;
                   s.update();
               })
        .Color(QStringLiteral("editColor"), &TSheet::EditColor, [](TSheet &s, int c) {
            s.EditColor = c;
            s.update();
        });
}
