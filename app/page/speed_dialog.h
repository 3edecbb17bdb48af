#pragma once

class QWidget;

namespace scrivio {

class SpeechController;

// Opens the speech speed dialog over parent: a slider of eleven steps with the value it will
// apply in words, a sample to hear at that speed, and Cancel and Confirm. Confirm applies the
// speed (SpeechController::_setTTSSpeed); the dialog deletes itself when closed.
void openSpeedDialog(QWidget *parent, SpeechController *speech);

} // namespace scrivio
