#pragma once
/** @file The counter's start-up: logs the user in silently with the remembered login or through frmLogin,
 *  requires a lawyer, remembers or forgets the login as the user chose and shows the counter window.
 *  General.Run and the window's "Refazer Login" run it. */

namespace timekeeper {

/** The start-up routine; returns when it has ended (the counter window showing, or given up). While one
 *  runs, another call only brings its dialog to the front. */
void main();
/** True while a start-up runs (its dialog may be waiting for the user). */
bool StartUpRunning();

} // namespace timekeeper
