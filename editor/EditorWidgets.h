#pragma once

// Every widget the panel places.
#include "widgets/CombKnob.h"
#include "widgets/CombPanel.h"
#include "widgets/CrtButton.h"
#include "widgets/CrtScreen.h"
#include "widgets/CrtValue.h"
#include "widgets/EnvScreen.h"
#include "widgets/KeySwitch.h"
#include "widgets/LaunchButton.h"
#include "widgets/Lcd.h"
#include "widgets/Led.h"
#include "widgets/LfoJack.h"
#include "widgets/LfoScreen.h"
#include "widgets/SharedLookAndFeel.h"
#include "widgets/SelectorKnob.h"
#include "widgets/Tube.h"
#include "widgets/VoicingPad.h"
