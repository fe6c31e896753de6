# The system's own sources, compiled once into the plug-in's shared code.
set(QC_SOURCES
  processor/QuorvelCombProcessor.cpp
  processor/PluginFactory.cpp
  processor/ParameterLayout.cpp
  processor/ParameterText.cpp
  processor/ParameterTextReading.cpp
  processor/ExactNormalisedValue.cpp
  engine/BlockDriver.cpp
  engine/LeadingNumber.cpp
  engine/LfoShape.cpp
  engine/LfoTable.cpp
  state/SideState.cpp
  state/SideStateWrite.cpp
  state/PluginState.cpp
  state/RestoredSideState.cpp
  state/StrictXmlReader.cpp
  state/RegularFile.cpp
  state/FileReplacement.cpp
  state/XmlText.cpp
  state/UndoSnapshot.cpp
  state/UndoHistory.cpp
  engine/ModulationSources.cpp
  engine/CombSettingsBuilder.cpp
  state/VoicingText.cpp
  state/FactoryPresets.cpp
  state/PresetFileRules.cpp
  state/Presets.cpp
  state/CombFiles.cpp
  state/Generator.cpp
  widgets/Fonts.cpp
  widgets/NamedTypeface.cpp
  widgets/ImageResources.cpp
  widgets/Logo.cpp
  widgets/CheckedImageDecoder.cpp
  widgets/SpecimenFrames.cpp
)

# The panel's controls and displays (namespace qcui).
list(APPEND QC_SOURCES
  widgets/LfoScreen.cpp
  widgets/LfoJack.cpp
  widgets/CombKnob.cpp
  widgets/CombResponse.cpp
  widgets/CrtScreen.cpp
  widgets/LayeredStroke.cpp
  widgets/CrtControlLook.cpp
  widgets/CrtButton.cpp
  widgets/CrtValue.cpp
  widgets/VoicingPad.cpp
  widgets/KeyDrawing.cpp
  widgets/KeyButton.cpp
  widgets/PillDrawing.cpp
  widgets/LedDrawing.cpp
  widgets/CombLookAndFeel.cpp
  widgets/LockLook.cpp
  widgets/SharedLookAndFeel.cpp
  widgets/LaunchButton.cpp
  widgets/Lcd.cpp
  widgets/CombPanel.cpp
  widgets/Led.cpp
  widgets/DragToStep.cpp
  widgets/KeySwitch.cpp
  widgets/SelectorKnob.cpp
  widgets/EnvScreen.cpp
  widgets/InkAreas.cpp
  widgets/PixelAligned.cpp
  widgets/RoundedInterior.cpp
  widgets/ScreenGlass.cpp
  widgets/Tube.cpp
)

# The editor window, its binding, refresh, menus and layout.
list(APPEND QC_SOURCES
  editor/PanelLayout.cpp
  editor/PanelArtwork.cpp
  editor/FreqTurningText.cpp
  editor/RefreshTexts.cpp
  editor/LaunchAnimation.cpp
  editor/PresetMenus.cpp
  editor/SliderDragGuard.cpp
  editor/QuorvelCombEditor.cpp
  editor/EditorWiring.cpp
  editor/EditorLayout.cpp
  editor/CombBinding.cpp
  editor/DisplayRefresh.cpp
  editor/MenusAndDialogs.cpp
)

# The plain C++ sound engine (no JUCE). Built as its own static library that the
# shared code links, so engine tests and benchmarks link it without JUCE.
set(QC_ENGINE_SOURCES
  engine/CombBank.cpp
  engine/Disperser.cpp
  engine/DisperserStages.cpp
  engine/DspEngine.cpp
  engine/LineMemory.cpp
  engine/SimdLevel.cpp
)
