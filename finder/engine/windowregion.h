#pragma once
/** @file The click sound of the search window's buttons. */
#include <QString>

namespace qv::finder {

/** True when a wave player is available on this machine. */
bool CanPlayWave();
/** Plays a wave file without waiting; false (silently) when it cannot. */
bool PlayWave(const QString& file);
/** The window's PlaySound: 1 plays "<program>/media/button.wav" when a player exists; other values nothing. */
void PlaySound(int which);

} // namespace qv::finder
