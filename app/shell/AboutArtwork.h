#pragma once

// The About box's artwork, drawn in code: its picture, the surprise
// picture, the maker's symbol of the device label, the hidden photograph
// (kept as a JPEG resource, as the program's resource pictures are) and
// the two surprise sounds (WAVE resources).

#include "platform/win/Resources.h"

#include <QColor>
#include <QImage>

#include <vector>

namespace calyra {

constexpr UINT IDR_HIDDEN_PHOTOGRAPH = 915;
constexpr UINT IDW_SURPRISE_SOUND = 92;
constexpr UINT IDW_FOUND_SOUND = 93;

// Colours the pictures are known by (tests probe them).
inline const QColor kAboutSkyTop(11, 37, 69);
inline const QColor kAboutCondyle(31, 200, 176);
inline const QColor kSurpriseYellow(255, 210, 63);
inline const QColor kPhotographScreen(18, 24, 22);

// The About picture: a jaw joint in profile over its recordings, on a
// dark blue ground (kAboutSkyTop at the top edge); the condyle, a disc of
// kAboutCondyle, is centred at (0.66, 0.30) of the size.
QImage AboutPicture(int width, int height);
// The surprise: a tooth in sunglasses and a party hat on kSurpriseYellow
// (the corners stay yellow).
QImage SurprisePicture(int width, int height);
// The maker's symbol of a device label: a factory, black on white.
QImage DeviceLabelSymbol(int size);
// The hidden photograph: the bench the program was made on, 640 x 480; the
// monitor's screen (kPhotographScreen, with green traces) covers
// (200..440, 90..250).
QImage HiddenPhotograph();

// The two sounds as 8-bit mono PCM WAVE files: a rising "boing" (92) and a
// short fanfare (93).
std::vector<BYTE> SurpriseSound();
std::vector<BYTE> FoundSound();

// Adds RCDATA 915 (the photograph, a JPEG file) and WAVE 92 and 93.
void AddAboutResources(win::ResourceModule& resources);

} // namespace calyra
