#pragma once
/** @file The rounded outline of the suite's frameless windows, and the click sound. */
#include <QRegion>
#include <QString>

namespace qv::finder {

/** The outline of a window w x h pixels: each corner cut by 5, 3, 2, 1 and 1 pixels on its five outermost
 *  rows, top and bottom alike. */
QRegion CreateRoundedRegion(int w, int h);
/** True when a wave player is available on this machine. */
bool CanPlayWave();
/** Plays a wave file without waiting; false (silently) when it cannot. */
bool PlayWave(const QString& file);
/** The window's PlaySound: 1 plays "<program>/media/button.wav" when a player exists; other values nothing. */
void PlaySound(int which);

} // namespace qv::finder
